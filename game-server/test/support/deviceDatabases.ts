import Database from "better-sqlite3";
import { createHash } from "node:crypto";
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { openDeviceStore } from "../../src/devices/deviceStore";
import { silentLog } from "../../src/log";
import type { StoredDevice } from "../../src/devices/storedDevice";
import { temporaryFolder } from "./harness";

export function digestOf(secret: string): Buffer {
  return createHash("sha256").update(secret).digest();
}

// A device with a secret of its own, as a database or an older devices file would hold it.
export function someDevice(index = 0): StoredDevice & { secret: string } {
  const secret = `secret-${index}-`.padEnd(43, "x");
  return { id: `0b6f3c52-8a0e-4d61-9a57-0c5f8f0c1e${String(index).padStart(2, "0")}`, nickname: `기기 ${index}`, secretDigest: digestOf(secret), secret };
}

export function someDevices(count: number): (StoredDevice & { secret: string })[] {
  return Array.from({ length: count }, (_, index) => someDevice(index));
}

// The bytes of a database the server made with these devices, changed by `change` when given.
export async function databaseBytes(devices: readonly StoredDevice[], change?: (database: Database.Database) => void): Promise<Buffer> {
  const path = join(temporaryFolder(), "devices.sqlite3");
  const store = openDeviceStore(path, silentLog);
  for (const device of devices) await store.insert(device);
  store.close();
  if (change !== undefined) {
    const database = new Database(path);
    change(database);
    database.close();
  }
  return readFileSync(path);
}

// Every name in a folder with what it holds, to see that nothing in it changed.
export function folderContents(folder: string): Record<string, string> {
  const contents: Record<string, string> = {};
  for (const name of readdirSync(folder)) {
    const path = join(folder, name);
    contents[name] = statSync(path).isDirectory() ? "a folder" : readFileSync(path).toString("base64");
  }
  return contents;
}
