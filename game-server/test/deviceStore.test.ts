import Database from "better-sqlite3";
import { mkdirSync, readdirSync, readFileSync, renameSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { maxDevicesFileBytes } from "../src/devices/deviceFile";
import { openDevicesInMemory } from "../src/devices/deviceDatabase";
import { createDeviceRegistry } from "../src/devices/deviceRegistry";
import { deviceStore } from "../src/devices/deviceStore";
import { silentLog } from "../src/log";
import { startGameServer, type GameServer } from "../src/server";
import { databaseBytes, digestOf, folderContents, someDevice, someDevices } from "./support/deviceDatabases";
import { bounds, connect, post, register, temporaryFolder, testServer, waitFor } from "./support/harness";
import { olderDevicesFile } from "./support/olderDevicesFile";

async function openSession(origin: string, { deviceId, secret }: { deviceId: string; secret: string }) {
  return post(origin, "/v1/devices/session", { deviceId, secret });
}

// The nickname a device's new room shows, which comes from the devices kept.
async function nicknameInOwnRoom(server: GameServer, device: { deviceId: string; secret: string }) {
  const { json: session } = await openSession(server.origin, device);
  const host = await connect(server, String(session["accessToken"]));
  await host.ack("room:host", { version: 2, bounds });
  return (await waitFor(() => host.snapshots.at(-1)?.members[0])).nickname;
}

function lineCollector() {
  const lines: string[] = [];
  return { lines, log: (line: string) => void lines.push(line) };
}

describe("the devices database", () => {
  it("lets a device registered with one server open a session with the next, with its secret only", async () => {
    const devicesDatabase = join(temporaryFolder(), "state", "devices.sqlite3");
    const first = await testServer({ devicesDatabase });
    const device = await register(first, "하나");
    await first.close();

    const second = await testServer({ devicesDatabase });
    expect((await openSession(second.origin, device)).status).toBe(200);
    const wrongSecret = device.secret.replace(/^./, (c) => (c === "A" ? "B" : "A"));
    expect((await openSession(second.origin, { ...device, secret: wrongSecret })).status).toBe(401);
  });

  it("keeps a new nickname for the next server, an unpaired surrogate too", async () => {
    const devicesDatabase = join(temporaryFolder(), "devices.sqlite3");
    const first = await testServer({ devicesDatabase });
    const device = await register(first, "하나");
    const host = await connect(first, device.accessToken);
    const hosted = await host.ack("room:host", { version: 2, bounds });
    expect(await host.ack("player:profile", { visitId: hosted.visitId, nickname: "둘\udc00" })).toEqual({ ok: true });
    host.socket.disconnect();
    await first.close();

    const second = await testServer({ devicesDatabase });
    expect(await nicknameInOwnRoom(second, device)).toBe("둘\udc00");
  });

  it("imports the devices.json beside it at its first start only, and leaves that file as it is", async () => {
    const folder = join(temporaryFolder(), "state");
    mkdirSync(folder);
    const file = join(folder, "devices.json");
    const [older, later] = [someDevice(0), someDevice(1)];
    writeFileSync(file, olderDevicesFile([older]));
    const written = readFileSync(file);
    const devicesDatabase = join(folder, "devices.sqlite3");

    const firstLog = lineCollector();
    const first = await testServer({ devicesDatabase, log: firstLog.log });
    expect(firstLog.lines).toContain(`imported 1 devices from ${file}`);
    expect(await nicknameInOwnRoom(first, { deviceId: older.id, secret: older.secret })).toBe(older.nickname);
    await first.close();
    expect(readFileSync(file).equals(written)).toBe(true);

    // What the file gains afterwards is not taken in.
    writeFileSync(file, olderDevicesFile([older, later]));
    const rewritten = readFileSync(file);
    const secondLog = lineCollector();
    const second = await testServer({ devicesDatabase, log: secondLog.log });
    expect(secondLog.lines.filter((line) => line.startsWith("imported"))).toEqual([]);
    expect((await openSession(second.origin, { deviceId: older.id, secret: older.secret })).status).toBe(200);
    expect((await openSession(second.origin, { deviceId: later.id, secret: later.secret })).status).toBe(401);
    await second.close();
    expect(readFileSync(file).equals(rewritten)).toBe(true);
  });

  const validFile = JSON.stringify({
    version: 1,
    devices: [{ id: "0b6f3c52-8a0e-4d61-9a57-0c5f8f0c1e2a", nickname: "하나", secretSha256: "ab".repeat(32) }],
  });

  it.each([
    { label: "text that is not JSON", content: '{"version":1,"devices":[' },
    { label: "an empty file", content: "" },
    { label: "bytes that are not UTF-8", content: Buffer.from([0x7b, 0xff, 0x7d]) },
    { label: "another version", content: validFile.replace('"version":1', '"version":2') },
    { label: "a key of its own", content: validFile.replace('"nickname"', '"extra":1,"nickname"') },
    { label: "a secret kept in the clear", content: validFile.replace('"secretSha256"', '"secret"') },
    { label: "a short digest", content: validFile.replace("ab".repeat(32), "ab".repeat(31)) },
    { label: "an id that is no uuid", content: validFile.replace("0b6f3c52-", "0b6f3c52") },
    { label: "a device twice", content: validFile.replace(/\[(.*)\]/, "[$1,$1]") },
    { label: "more than the bound", content: validFile.padEnd(maxDevicesFileBytes + 1, " ") },
  ])("does not start from a devices.json with $label, leaves it as it is, and imports it once mended", async ({ content }) => {
    const folder = temporaryFolder();
    const file = join(folder, "devices.json");
    writeFileSync(file, content);
    const before = readFileSync(file);
    const devicesDatabase = join(folder, "devices.sqlite3");

    const starting = startGameServer({ port: 0, log: silentLog, devicesDatabase });
    await expect(starting).rejects.toThrow(`The devices file ${file} cannot be imported (`);
    await expect(starting).rejects.toThrow(/^[^\n]*$/);
    expect(readFileSync(file).equals(before)).toBe(true);

    writeFileSync(file, validFile);
    const { lines, log } = lineCollector();
    await testServer({ devicesDatabase, log });
    expect(lines).toContain(`imported 1 devices from ${file}`);
  });

  it("does not start from a folder where devices.json should be", async () => {
    const folder = temporaryFolder();
    mkdirSync(join(folder, "devices.json"));
    const starting = startGameServer({ port: 0, log: silentLog, devicesDatabase: join(folder, "devices.sqlite3") });
    await expect(starting).rejects.toThrow(/cannot be imported \(it is not a file\)/);
  });

  const devices = someDevices(3);
  it.each([
    { label: "text", make: () => Buffer.from("devices of the game server\n") },
    { label: "a devices.json under its name", make: () => Buffer.from(olderDevicesFile(devices)) },
    { label: "its header overwritten", make: async () => Buffer.concat([Buffer.alloc(16, 0x41), (await databaseBytes(devices)).subarray(16)]) },
    { label: "its last page cut off", make: async () => (await databaseBytes(devices)).subarray(0, 4096) },
    { label: "a page cut short", make: async () => (await databaseBytes(devices)).subarray(0, 4096 + 100) },
    {
      label: "another program's tables",
      make: () => {
        const path = join(temporaryFolder(), "other.sqlite3");
        const database = new Database(path);
        database.exec("CREATE TABLE scores (player TEXT, points INTEGER)");
        database.close();
        return readFileSync(path);
      },
    },
    { label: "a later schema version", make: () => databaseBytes(devices, (database) => database.pragma("user_version = 2")) },
    { label: "a table added to ours", make: () => databaseBytes(devices, (database) => database.exec("CREATE TABLE extra (value)")) },
    {
      label: "a digest of another length",
      make: () =>
        databaseBytes(devices, (database) => {
          database.pragma("ignore_check_constraints = ON");
          database.prepare("UPDATE devices SET secret_sha256 = ? WHERE id = ?").run(Buffer.alloc(3), devices[0]?.id);
        }),
    },
  ])("does not start from a database with $label, and leaves its folder byte for byte as it was", async ({ make }) => {
    const folder = temporaryFolder();
    const devicesDatabase = join(folder, "devices.sqlite3");
    writeFileSync(devicesDatabase, await make());
    const before = folderContents(folder);

    const starting = startGameServer({ port: 0, log: silentLog, devicesDatabase });
    await expect(starting).rejects.toThrow(`The devices database ${devicesDatabase} cannot be used (`);
    await expect(starting).rejects.toThrow(/^[^\n]*$/);
    expect(folderContents(folder)).toEqual(before);
  });

  it("does not start from a folder where the database should be", async () => {
    const devicesDatabase = join(temporaryFolder(), "devices.sqlite3");
    mkdirSync(devicesDatabase);
    await expect(startGameServer({ port: 0, log: silentLog, devicesDatabase })).rejects.toThrow(`The devices database ${devicesDatabase} cannot be used (`);
  });

  it("keeps only a digest of each secret, in files that only their owner may read", async () => {
    const folder = join(temporaryFolder(), "state");
    const server = await testServer({ devicesDatabase: join(folder, "devices.sqlite3") });
    const registered = [await register(server, "하나"), await register(server, "둘")];

    const expectOnlyDigests = () => {
      expect(statSync(folder).mode & 0o777).toBe(0o700);
      const files = readdirSync(folder);
      for (const name of files) expect({ name, mode: statSync(join(folder, name)).mode & 0o777 }).toEqual({ name, mode: 0o600 });
      const everything = Buffer.concat(files.map((name) => readFileSync(join(folder, name))));
      for (const { secret } of registered) {
        expect(everything.includes(Buffer.from(secret))).toBe(false);
        expect(everything.includes(Buffer.from(secret, "base64url"))).toBe(false);
        expect(everything.includes(digestOf(secret))).toBe(true);
      }
    };
    // While it runs the rows are in the journal beside the database; after, in the database.
    expectOnlyDigests();
    expect(readdirSync(folder)).toContain("devices.sqlite3-wal");
    await server.close();
    expectOnlyDigests();
  });

  it("refuses a second server on the same database in one line, and serves on with the first", async () => {
    const devicesDatabase = join(temporaryFolder(), "devices.sqlite3");
    const first = await testServer({ devicesDatabase });

    const starting = startGameServer({ port: 0, log: silentLog, devicesDatabase });
    await expect(starting).rejects.toThrow(`Another game server (or another program) has the devices database ${devicesDatabase} open; end it first`);
    await expect(starting).rejects.toThrow(/^[^\n]*$/);
    const device = await register(first);
    expect((await openSession(first.origin, device)).status).toBe(200);

    await first.close();
    const next = await testServer({ devicesDatabase });
    expect((await openSession(next.origin, device)).status).toBe(200);
  });

  it("answers a registration it cannot bring to the disk with a failure", async () => {
    const folder = join(temporaryFolder(), "state");
    const { lines, log } = lineCollector();
    const server = await testServer({ devicesDatabase: join(folder, "devices.sqlite3"), log });
    await register(server);
    // The journal, open since that registration, takes the next one, but its folder is gone.
    renameSync(folder, `${folder}-moved`);

    expect(await post(server.origin, "/v1/devices", { nickname: "하나" })).toEqual({ status: 500, json: { ok: false, code: "INTERNAL_ERROR" } });
    expect(lines.some((line) => line.startsWith("could not save device "))).toBe(true);
  });

  it("is not used without the setting: a restart forgets every device", async () => {
    const first = await testServer();
    const device = await register(first);
    expect((await openSession(first.origin, device)).status).toBe(200);
    await first.close();

    const second = await testServer();
    expect((await openSession(second.origin, device)).status).toBe(401);
  });
});

describe("the device store", () => {
  // A database that can no longer be written, as on a file system gone read-only.
  function unwritableStore() {
    const database = openDevicesInMemory();
    const { lines, log } = lineCollector();
    const store = deviceStore(database, log, () => Promise.resolve());
    return { store, lines, database };
  }

  it("does not register a device it cannot write, and says why", async () => {
    const { store, lines, database } = unwritableStore();
    database.pragma("query_only = ON");
    const registry = createDeviceRegistry(Date.now, 60_000, store, { deviceSessions: 1000, registrationsPerMinute: 1000 }, () => false);

    expect(await registry.register("하나")).toBeUndefined();
    expect(lines).toEqual([expect.stringMatching(/^could not save device \S+: SqliteError: attempt to write a readonly database$/)]);
  });

  it("keeps the old nickname when it cannot write the new one, and says why", async () => {
    const { store, lines, database } = unwritableStore();
    const device = someDevice();
    expect(await store.insert(device)).toBe(true);
    database.pragma("query_only = ON");

    expect(() => store.rename(device.id, "둘")).not.toThrow();
    expect(store.find(device.id)?.nickname).toBe(device.nickname);
    expect(lines).toEqual([`could not save the nickname of device ${device.id}: SqliteError: attempt to write a readonly database`]);
  });
});
