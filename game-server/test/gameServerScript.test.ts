import { spawn, type ChildProcess } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { afterEach, describe, expect, it } from "vitest";
import { someDevice } from "./support/deviceDatabases";
import { post, temporaryFolder } from "./support/harness";
import { olderDevicesFile } from "./support/olderDevicesFile";

// scripts/game-server.sh as `make server` and `make run` start it, with a state folder of the
// test's own.
const script = resolve(import.meta.dirname, "../../scripts/game-server.sh");
const started: ChildProcess[] = [];

afterEach(async () => {
  for (const child of started.splice(0)) {
    if (child.exitCode === null && child.signalCode === null) await stop(child);
  }
});

type Started = { child: ChildProcess; origin: string } | { child: ChildProcess; code: number | null; stderr: string };

// `softFileLimit` starts it from a shell with that soft limit of open files.
function startScript(state: string, settings: Record<string, string> = {}, softFileLimit?: number): Promise<Started> {
  const environment: NodeJS.ProcessEnv = { ...process.env, XDG_STATE_HOME: state, PEBBLEWICK_SERVER_ORIGIN: "http://127.0.0.1:0" };
  delete environment["PEBBLEWICK_SERVER_DEVICES_DATABASE"];
  delete environment["PEBBLEWICK_SERVER_DEVICES_FILE"];
  delete environment["PEBBLEWICK_SERVER_TEST_HOOKS"];
  const [command, args] =
    softFileLimit === undefined ? [script, []] : ["bash", ["-c", `ulimit -Sn ${softFileLimit} && exec "$0"`, script]];
  const child = spawn(command, args, { env: { ...environment, ...settings }, stdio: ["ignore", "pipe", "pipe"] });
  started.push(child);
  let stderr = "";
  child.stderr?.on("data", (chunk: Buffer) => (stderr += chunk.toString()));
  return new Promise((done) => {
    createInterface({ input: child.stdout as NonNullable<typeof child.stdout> }).on("line", (line) => {
      const origin = / game server listening on (\S+)/.exec(line)?.[1];
      if (origin !== undefined) done({ child, origin });
    });
    child.once("exit", (code) => done({ child, code, stderr }));
  });
}

async function listening(state: string, settings: Record<string, string> = {}, softFileLimit?: number) {
  const result = await startScript(state, settings, softFileLimit);
  if (!("origin" in result)) throw new Error(`The game server ended with ${String(result.code)}: ${result.stderr}`);
  return result;
}

async function stop(child: ChildProcess): Promise<number | null> {
  const exited = new Promise<number | null>((done) => child.once("exit", (code) => done(code)));
  child.kill("SIGTERM");
  return exited;
}

describe("the game server script", () => {
  it("keeps the devices in the user's state folder, so a stored credential outlasts a restart", async () => {
    const state = temporaryFolder();
    const first = await listening(state);
    const { json: device } = await post(first.origin, "/v1/devices", { nickname: "하나" });
    expect(await stop(first.child)).toBe(0);
    expect(existsSync(join(state, "pebblewick", "game-server", "devices.sqlite3"))).toBe(true);

    const second = await listening(state);
    const session = await post(second.origin, "/v1/devices/session", { deviceId: device["deviceId"], secret: device["secret"] });
    expect(session.status).toBe(200);
  });

  it("keeps the devices an earlier server kept in devices.json at its default place", async () => {
    const state = temporaryFolder();
    const folder = join(state, "pebblewick", "game-server");
    mkdirSync(folder, { recursive: true });
    const device = someDevice();
    writeFileSync(join(folder, "devices.json"), olderDevicesFile([device]));

    const server = await listening(state);
    const session = await post(server.origin, "/v1/devices/session", { deviceId: device.id, secret: device.secret });
    expect(session.status).toBe(200);
  });

  it.each([
    { label: "with test hooks", settings: { PEBBLEWICK_SERVER_TEST_HOOKS: "1" } },
    { label: "with an empty setting", settings: { PEBBLEWICK_SERVER_DEVICES_DATABASE: "" } },
  ])("keeps the devices in memory only $label", async ({ settings }) => {
    const state = temporaryFolder();
    const server = await listening(state, settings);
    expect((await post(server.origin, "/v1/devices", { nickname: "하나" })).status).toBe(201);
    expect(await stop(server.child)).toBe(0);
    expect(existsSync(join(state, "pebblewick"))).toBe(false);
  });

  it("goes on serving when the reader of its log has gone", async () => {
    const server = await listening(temporaryFolder());
    server.child.stdout?.destroy();
    for (let request = 0; request < 20; request += 1) {
      expect((await post(server.origin, "/v1/devices", { nickname: "하나" })).status).toBe(201);
    }
    expect(server.child.exitCode).toBeNull();
    expect(await stop(server.child)).toBe(0);
  });

  // Node raises it itself as it starts; the limits per address are what a client meets instead.
  it("may open as many files and connections as the hard limit allows, whatever the soft limit it started with", async () => {
    const server = await listening(temporaryFolder(), {}, 256);

    const limits = readFileSync(`/proc/${String(server.child.pid)}/limits`, "utf8");
    const [, soft, hard] = /^Max open files\s+(\d+)\s+(\d+)/m.exec(limits) ?? [];
    expect(Number(soft)).toBeGreaterThan(256);
    expect(soft).toBe(hard);
  });

  it("does not start a second server on the same devices", async () => {
    const state = temporaryFolder();
    await listening(state);
    const second = await startScript(state);
    expect(second).toMatchObject({
      code: 1,
      stderr: expect.stringMatching(/^game server did not start: Another game server \(or another program\) has the devices database .*devices\.sqlite3 open; end it first[^\n]*\n$/),
    });
  });

  it("says in one line why it does not start from a damaged devices database", async () => {
    const state = temporaryFolder();
    const file = join(state, "pebblewick", "game-server", "devices.sqlite3");
    mkdirSync(join(state, "pebblewick", "game-server"), { recursive: true });
    writeFileSync(file, '{"version":1,"devices":[');

    const result = await startScript(state);
    expect(result).toMatchObject({ code: 1, stderr: `game server did not start: The devices database ${file} cannot be used (file is not a database); it is left as it is: mend it, or move it away to start with no devices.\n` });
    expect(readFileSync(file, "utf8")).toBe('{"version":1,"devices":[');
  });
});
