import { createHash } from "node:crypto";
import { mkdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { maxDevicesFileBytes } from "../src/deviceFile";
import { silentLog } from "../src/log";
import { startGameServer } from "../src/server";
import { bounds, connect, post, register, temporaryFolder, testServer, waitFor, type Registration } from "./support/harness";

async function openSession(origin: string, { deviceId, secret }: Registration) {
  return post(origin, "/v1/devices/session", { deviceId, secret });
}

const validFile = JSON.stringify({
  version: 1,
  devices: [{ id: "0b6f3c52-8a0e-4d61-9a57-0c5f8f0c1e2a", nickname: "하나", secretSha256: "ab".repeat(32) }],
});

describe("the devices file", () => {
  it("lets a device registered with one server open a session with the next", async () => {
    const devicesFile = join(temporaryFolder(), "state", "devices.json");
    const first = await testServer({ devicesFile });
    const device = await register(first, "하나");
    await first.close();

    const second = await testServer({ devicesFile });
    expect((await openSession(second.origin, device)).status).toBe(200);
    expect((await openSession(second.origin, { ...device, secret: device.secret.replace(/^./, (c) => (c === "A" ? "B" : "A")) })).status).toBe(401);
  });

  it("keeps a new nickname for the next server", async () => {
    const devicesFile = join(temporaryFolder(), "devices.json");
    const first = await testServer({ devicesFile });
    const device = await register(first, "하나");
    const host = await connect(first, device.accessToken);
    const hosted = await host.ack("room:host", { version: 2, bounds });
    expect(await host.ack("player:profile", { visitId: hosted.visitId, nickname: "둘" })).toEqual({ ok: true });
    host.socket.disconnect();
    await first.close();

    const second = await testServer({ devicesFile });
    const { json: session } = await openSession(second.origin, device);
    const again = await connect(second, String(session["accessToken"]));
    await again.ack("room:host", { version: 2, bounds });
    const member = await waitFor(() => again.snapshots.at(-1)?.members[0]);
    expect(member.nickname).toBe("둘");
  });

  it("holds no secret in the clear, and only its owner may read it", async () => {
    const folder = join(temporaryFolder(), "state");
    const devicesFile = join(folder, "devices.json");
    const server = await testServer({ devicesFile });
    const devices = [await register(server, "하나"), await register(server, "둘")];

    const text = readFileSync(devicesFile, "utf8");
    for (const device of devices) expect(text).not.toContain(device.secret);
    expect(JSON.parse(text)).toEqual({
      version: 1,
      devices: devices.map(({ deviceId, secret }, index) => ({
        id: deviceId,
        nickname: ["하나", "둘"][index],
        secretSha256: createHash("sha256").update(secret).digest("hex"),
      })),
    });
    expect(statSync(devicesFile).mode & 0o777).toBe(0o600);
    expect(statSync(folder).mode & 0o777).toBe(0o700);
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
  ])("refuses to start from $label and leaves the file as it is", async ({ content }) => {
    const devicesFile = join(temporaryFolder(), "devices.json");
    writeFileSync(devicesFile, content);
    const before = readFileSync(devicesFile);

    const starting = startGameServer({ port: 0, log: silentLog, devicesFile });
    await expect(starting).rejects.toThrow(`The devices file ${devicesFile} cannot be used`);
    await expect(starting).rejects.toThrow(/^[^\n]*$/);
    expect(readFileSync(devicesFile).equals(before)).toBe(true);
  });

  it("refuses to start from a folder where the file should be", async () => {
    const devicesFile = join(temporaryFolder(), "devices.json");
    mkdirSync(devicesFile);
    await expect(startGameServer({ port: 0, log: silentLog, devicesFile })).rejects.toThrow(/cannot be used \(it is not a file\)/);
  });

  it("refuses a registration it cannot keep, and never saves that device later", async () => {
    const folder = join(temporaryFolder(), "state");
    const lines: string[] = [];
    const server = await testServer({ devicesFile: join(folder, "devices.json"), log: (line) => lines.push(line) });
    // The file's folder is gone and a file stands in its way.
    writeFileSync(folder, "");

    expect(await post(server.origin, "/v1/devices", { nickname: "하나" })).toEqual({ status: 500, json: { ok: false, code: "INTERNAL_ERROR" } });
    expect(lines.some((line) => line.startsWith(`could not save the devices to ${folder}/devices.json`))).toBe(true);

    rmSync(folder);
    const kept = await register(server, "둘");
    const text = readFileSync(join(folder, "devices.json"), "utf8");
    expect((JSON.parse(text) as { devices: { id: string }[] }).devices.map((device) => device.id)).toEqual([kept.deviceId]);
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
