import type Database from "better-sqlite3";
import { open } from "node:fs/promises";
import { dirname, resolve } from "node:path";
import { deviceInserter, encodeNickname, openDevicesDatabase, openDevicesInMemory } from "./deviceDatabase";
import { groupedSyncs } from "./groupedSyncs";
import type { Log } from "../log";
import type { StoredDevice } from "./storedDevice";

// Where the registered devices live: one row each, so a change writes that device alone.
export type DeviceStore = {
  find: (id: string) => StoredDevice | undefined;
  // Resolves to false when the device could not be kept; it has said why itself.
  insert: (device: StoredDevice) => Promise<boolean>;
  rename: (id: string, nickname: string) => void;
  close: () => void;
};

type Row = { id: string; nickname_utf16le: Buffer; secret_sha256: Buffer };

// An empty path keeps the devices in memory only.
export function openDeviceStore(path: string, log: Log): DeviceStore {
  if (path === "") return deviceStore(openDevicesInMemory(), log, () => Promise.resolve());
  const file = resolve(path);
  const database = openDevicesDatabase(file, log);
  // The journal holds every commit not yet checkpointed, and comes anew with each start: its
  // name in the folder must reach the disk too.
  return deviceStore(database, log, async () => {
    await syncToDisk(`${file}-wal`);
    await syncToDisk(dirname(file));
  });
}

// `sync` resolves once every commit made before it began is on the disk.
export function deviceStore(database: Database.Database, log: Log, sync: () => Promise<void>): DeviceStore {
  const durable = groupedSyncs(sync);
  const select = database.prepare<[string], Row>("SELECT id, nickname_utf16le, secret_sha256 FROM devices WHERE id = ?");
  const insert = deviceInserter(database);
  const rename = database.prepare<{ id: string; nickname: Buffer }>(
    "UPDATE devices SET nickname_utf16le = @nickname WHERE id = @id AND nickname_utf16le IS NOT @nickname",
  );

  return {
    find(id) {
      const row = select.get(id);
      return row === undefined ? undefined : { id: row.id, nickname: row.nickname_utf16le.toString("utf16le"), secretDigest: row.secret_sha256 };
    },

    // A row whose commit did not reach the disk may stay behind, unused: its secret is never
    // handed out.
    async insert(device) {
      try {
        insert(device);
        await durable();
        return true;
      } catch (error) {
        log(`could not save device ${device.id}: ${String(error)}`);
        return false;
      }
    },

    // The visit keeps its new name when this fails; the device's next visit has the old one.
    rename(id, nickname) {
      try {
        rename.run({ id, nickname: encodeNickname(nickname) });
      } catch (error) {
        log(`could not save the nickname of device ${id}: ${String(error)}`);
      }
    },

    close() {
      database.close();
    },
  };
}

// Off the event loop, so the rooms go on ticking while a registration waits for the disk.
async function syncToDisk(path: string): Promise<void> {
  const file = await open(path, "r");
  try {
    await file.sync();
  } finally {
    await file.close();
  }
}
