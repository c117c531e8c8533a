import fc from "fast-check";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { createDeviceRegistry } from "../src/devices/deviceRegistry";
import { openDeviceStore } from "../src/devices/deviceStore";
import { silentLog } from "../src/log";
import { databaseBytes, folderContents, someDevices } from "./support/deviceDatabases";
import { temporaryFolder } from "./support/harness";

const pageSize = 4096;

describe("opening a damaged devices database", () => {
  it("serves every device it holds without failing, or refuses in one line and leaves the folder as it was", async () => {
    const devices = someDevices(4);
    const pristine = await databaseBytes(devices);
    // Mostly where the header, the table's definition (the end of the first page) and the rows
    // (the end of the file) lie, so that most changes hit something the server reads.
    const offset = fc.oneof(
      fc.integer({ min: 0, max: 99 }),
      fc.integer({ min: pageSize - 400, max: pageSize - 1 }),
      fc.integer({ min: pristine.length - 500, max: pristine.length - 1 }),
      fc.integer({ min: 0, max: pristine.length - 1 }),
    );
    const damage = fc.record({
      changes: fc.array(fc.record({ offset, value: fc.integer({ min: 0, max: 255 }) }), { minLength: 1, maxLength: 6 }),
      length: fc.oneof({ arbitrary: fc.constant(pristine.length), weight: 4 }, fc.integer({ min: 0, max: pristine.length })),
    });
    const root = temporaryFolder();
    let runs = 0;

    await fc.assert(
      fc.asyncProperty(damage, async ({ changes, length }) => {
        const bytes = Buffer.from(pristine);
        for (const change of changes) bytes[change.offset] = change.value;
        const folder = join(root, String((runs += 1)));
        mkdirSync(folder);
        const path = join(folder, "devices.sqlite3");
        writeFileSync(path, bytes.subarray(0, length));
        const before = folderContents(folder);

        let store;
        try {
          store = openDeviceStore(path, silentLog);
        } catch (error) {
          expect((error as Error).message).toMatch(/^The devices database \S+ cannot be used \([^\n]*\); it is left as it is[^\n]*$/);
          expect(folderContents(folder)).toEqual(before);
          return;
        }
        try {
          const registry = createDeviceRegistry(Date.now, 60_000, store, { deviceSessions: 1000, registrationsPerMinute: 1000 }, () => false);
          for (const device of devices) {
            registry.openSession(device.id, device.secret);
            registry.find(device.id);
          }
          const registered = await registry.register("새 기기");
          if (typeof registered !== "object") throw new Error(`the registration failed: ${String(registered)}`);
          registry.rename(registered.deviceId, "다른 이름");
          expect(registry.find(registered.deviceId)?.nickname).toBe("다른 이름");
        } finally {
          store.close();
        }
      }),
      { numRuns: 300 },
    );
  });
});
