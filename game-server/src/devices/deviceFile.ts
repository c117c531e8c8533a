import { readFileSync, statSync, type Stats } from "node:fs";
import { z } from "zod";
import { nicknameSchema, uuidSchema } from "../../../pages/game";
import type { StoredDevice } from "./storedDevice";

// The file in which earlier servers kept the registered devices; a new database imports it.
// Its bound is far more devices than a server among friends registers, and those servers never
// wrote past it.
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

// Undefined when there is no file; throws, in one line, when there is one that cannot be read.
export function readDevicesFile(path: string): StoredDevice[] | undefined {
  let stats: Stats;
  try {
    stats = statSync(path);
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code === "ENOENT") return undefined;
    throw error;
  }
  if (!stats.isFile()) throw new Error("it is not a file");
  if (stats.size > maxDevicesFileBytes) throw new Error(`it is larger than ${maxDevicesFileBytes} bytes`);
  return parseDevices(new TextDecoder("utf-8", { fatal: true }).decode(readFileSync(path)));
}
