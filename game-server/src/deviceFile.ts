import { readFileSync, statSync, type Stats } from "node:fs";
import { mkdir, open, rename, rm } from "node:fs/promises";
import { dirname } from "node:path";
import { z } from "zod";
import { nicknameSchema, uuidSchema } from "../../pages/game";
import type { DeviceStorage, StoredDevice } from "./devices";
import type { Log } from "./log";

// Far more devices than a server among friends registers. The writer never passes it either, so
// the server never writes a file it would refuse at its next start.
export const maxDevicesFileBytes = 16 * 1024 * 1024;

const fileSchema = z.strictObject({
  version: z.literal(1),
  devices: z.array(
    z.strictObject({
      id: uuidSchema,
      nickname: nicknameSchema,
      secretSha256: z.string().regex(/^[0-9a-f]{64}$/),
    }),
  ),
});

export function serializeDevices(devices: readonly StoredDevice[]): string {
  const entries = devices.map(({ id, nickname, secretDigest }) => ({ id, nickname, secretSha256: secretDigest.toString("hex") }));
  return `${JSON.stringify({ version: 1, devices: entries }, null, 2)}\n`;
}

// Throws an error whose message says, in one line, what is wrong with the text.
export function parseDevices(text: string): StoredDevice[] {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    throw new Error("it is not JSON");
  }
  const parsed = fileSchema.safeParse(value);
  if (!parsed.success) {
    const issue = parsed.error.issues[0];
    throw new Error(`at ${issue?.path.map(String).join(".") || "the top"}: ${issue?.message ?? "unexpected value"}`);
  }
  const devices = parsed.data.devices.map(({ id, nickname, secretSha256 }) => ({
    id,
    nickname,
    secretDigest: Buffer.from(secretSha256, "hex"),
  }));
  const ids = new Set(devices.map((device) => device.id));
  if (ids.size !== devices.length) throw new Error("it holds a device twice");
  return devices;
}

// Undefined when there is no file yet.
function readBounded(path: string): string | undefined {
  let stats: Stats;
  try {
    stats = statSync(path);
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code === "ENOENT") return undefined;
    throw error;
  }
  if (!stats.isFile()) throw new Error("it is not a file");
  if (stats.size > maxDevicesFileBytes) throw new Error(`it is larger than ${maxDevicesFileBytes} bytes`);
  return new TextDecoder("utf-8", { fatal: true }).decode(readFileSync(path));
}

// A new file replaces the old one whole: a crash leaves the old file or the new one, never a part.
async function writeWhole(path: string, text: string): Promise<void> {
  const folder = dirname(path);
  await mkdir(folder, { recursive: true, mode: 0o700 });
  const temporary = `${path}.${process.pid}.tmp`;
  try {
    // Created anew, never opened through whatever may lie at that name.
    await rm(temporary, { force: true });
    const file = await open(temporary, "wx", 0o600);
    try {
      await file.writeFile(text, "utf8");
      await file.sync();
    } finally {
      await file.close();
    }
    await rename(temporary, path);
  } catch (error) {
    await rm(temporary, { force: true });
    throw error;
  }
  const directory = await open(folder, "r");
  try {
    await directory.sync();
  } finally {
    await directory.close();
  }
}

// The registered devices in a file of their own, so a device's stored secret still opens a
// session after the server restarts. A file that cannot be read is left as it is and the server
// does not start: starting empty would write over every device it held.
export function devicesFile(path: string, log: Log): DeviceStorage {
  let writing = Promise.resolve();
  return {
    load() {
      try {
        const text = readBounded(path);
        return text === undefined ? [] : parseDevices(text);
      } catch (error) {
        // One short line, whatever keys the file holds.
        const reason = (error instanceof Error ? error.message : String(error)).replace(/[\s\p{Cc}]+/gu, " ").slice(0, 200);
        throw new Error(`The devices file ${path} cannot be used (${reason}); it is left as it is: mend it, or move it away to start with no devices.`);
      }
    },

    // Writes one after another in the order asked, so the last file written holds the last list.
    save(devices) {
      const text = serializeDevices(devices);
      const written = writing.then(() => {
        if (Buffer.byteLength(text) > maxDevicesFileBytes) throw new Error(`${devices.length} devices pass ${maxDevicesFileBytes} bytes`);
        return writeWhole(path, text);
      });
      writing = written.catch(() => undefined);
      return written.then(
        () => true,
        (error: unknown) => {
          log(`could not save the devices to ${path}: ${String(error)}`);
          return false;
        },
      );
    },
  };
}
