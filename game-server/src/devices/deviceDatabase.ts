import Database from "better-sqlite3";
import { closeSync, mkdirSync, openSync } from "node:fs";
import { dirname, join } from "node:path";
import { readDevicesFile } from "./deviceFile";
import type { Log } from "../log";
import type { StoredDevice } from "./storedDevice";

// Marks the databases this server made ("PbWk"), so that another program's database is never
// taken for one of them, nor given our table.
const applicationId = 0x5062576b;
const schemaVersion = 1;

// Nicknames are kept as their UTF-16 code units: SQLite's text would turn an unpaired surrogate,
// which a client may send, into three replacement characters and the name past its length limit.
// The start's quick check holds the digests to their length, which their comparison relies on.
const devicesTable =
  "CREATE TABLE devices (id TEXT PRIMARY KEY NOT NULL, nickname_utf16le BLOB NOT NULL, secret_sha256 BLOB NOT NULL CHECK (length(secret_sha256) = 32)) STRICT, WITHOUT ROWID";

export function encodeNickname(nickname: string): Buffer {
  return Buffer.from(nickname, "utf16le");
}

export function deviceInserter(database: Database.Database): (device: StoredDevice) => void {
  const insert = database.prepare<[string, Buffer, Buffer]>("INSERT INTO devices (id, nickname_utf16le, secret_sha256) VALUES (?, ?, ?)");
  return (device) => {
    insert.run(device.id, encodeNickname(device.nickname), device.secretDigest);
  };
}

export function openDevicesInMemory(): Database.Database {
  const database = new Database(":memory:");
  database.exec(devicesTable);
  return database;
}

// Opens the database at `path`, made on the first start with the devices of the older file
// beside it. A database that cannot be used is left as it is and the server does not start:
// starting empty beside it would hand out secrets for devices that the next start forgets.
export function openDevicesDatabase(path: string, log: Log): Database.Database {
  let database: Database.Database | undefined;
  try {
    createIfAbsent(path);
    database = new Database(path, { fileMustExist: true, timeout: 0 });
    // Held until the database closes, so a second server on the same file fails at its first
    // step; without shared memory either, so the journal is the only file beside it.
    database.pragma("locking_mode = EXCLUSIVE");
    database.exec("BEGIN EXCLUSIVE");
    const imported = checkOrCreate(database, path);
    database.exec("COMMIT");
    // Set only now, as it writes to the file, which must be known to be ours first.
    database.pragma("journal_mode = WAL");
    // Commits reach the journal at once and the disk at the next checkpoint: a lost power may
    // take the last renames back, never leave a part of one. A registration waits for the disk.
    database.pragma("synchronous = NORMAL");
    if (imported !== undefined) log(`imported ${imported.count} devices from ${imported.file}`);
    return database;
  } catch (error) {
    if (database?.inTransaction) database.exec("ROLLBACK");
    database?.close();
    throw new Error(refusal(path, error));
  }
}

function createIfAbsent(path: string): void {
  mkdirSync(dirname(path), { recursive: true, mode: 0o700 });
  try {
    // SQLite gives its journal the database's own mode.
    closeSync(openSync(path, "wx", 0o600));
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code !== "EEXIST") throw error;
  }
}

class ImportError extends Error {}

// Checks that the database is one this server made, or makes a new one; undefined unless it
// imported the older file.
function checkOrCreate(database: Database.Database, path: string): { file: string; count: number } | undefined {
  const found = {
    applicationId: database.pragma("application_id", { simple: true }),
    version: database.pragma("user_version", { simple: true }),
    schema: database.prepare("SELECT type, name, sql FROM sqlite_schema").all(),
  };
  if (found.applicationId === 0 && found.version === 0 && found.schema.length === 0) return create(database, join(dirname(path), "devices.json"));
  if (found.applicationId !== applicationId) throw new Error("it is not a devices database of this server");
  if (found.version !== schemaVersion) throw new Error(`it has schema version ${String(found.version)}, which this server does not know`);
  const expected = [{ type: "table", name: "devices", sql: devicesTable }];
  if (JSON.stringify(found.schema) !== JSON.stringify(expected)) throw new Error("its tables are not the ones this server makes");
  const check = database.pragma("quick_check", { simple: true });
  if (check !== "ok") throw new Error(`it is damaged: ${String(check)}`);
  return undefined;
}

function create(database: Database.Database, olderFile: string) {
  let devices;
  try {
    devices = readDevicesFile(olderFile);
  } catch (error) {
    throw new ImportError(`The devices file ${olderFile} cannot be imported (${reasonOf(error)}); it is left as it is: mend it, or move it away to start with no devices.`);
  }
  database.exec(devicesTable);
  database.pragma(`application_id = ${applicationId}`);
  database.pragma(`user_version = ${schemaVersion}`);
  const insert = deviceInserter(database);
  for (const device of devices ?? []) insert(device);
  return devices === undefined ? undefined : { file: olderFile, count: devices.length };
}

function refusal(path: string, error: unknown): string {
  if (error instanceof ImportError) return error.message;
  if ((error as { code?: unknown }).code === "SQLITE_BUSY") {
    return `Another game server (or another program) has the devices database ${path} open; end it first, or name another database in PEBBLEWICK_SERVER_DEVICES_DATABASE.`;
  }
  return `The devices database ${path} cannot be used (${reasonOf(error)}); it is left as it is: mend it, or move it away to start with no devices.`;
}

// One short line, whatever the file holds.
function reasonOf(error: unknown): string {
  return (error instanceof Error ? error.message : String(error)).replace(/[\s\p{Cc}]+/gu, " ").slice(0, 200);
}
