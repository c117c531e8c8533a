import { spawn, type ChildProcess } from "node:child_process";
import { once } from "node:events";
import { closeSync, openSync, readFileSync } from "node:fs";
import { createServer } from "node:net";
import { resolve } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { hostAndGuest, registeredClient, stillTicking, waitFor, type Served } from "./support/harness";
import { rawConnection } from "./support/rawHttp";
import { mostAnswersKept } from "../src/limits/untakenAnswers";

const script = resolve(import.meta.dirname, "../../scripts/game-server.sh");
// A loaded machine takes seconds to start a server.
const startingMs = 30_000;
const running: { child: ChildProcess; serverPid: number }[] = [];

afterEach(async () => {
  for (const { child, serverPid } of running.splice(0)) {
    if (child.exitCode !== null || child.signalCode !== null) continue;
    const exited = once(child, "exit");
    process.kill(serverPid, "SIGTERM");
    await exited;
  }
}, 20_000);

async function freePort(): Promise<number> {
  const probe = createServer();
  await new Promise<void>((done) => probe.listen(0, "127.0.0.1", done));
  const { port } = probe.address() as { port: number };
  await new Promise((done) => probe.close(done));
  return port;
}

type Output = "a pipe" | "a terminal" | "a full disk";

// scripts/game-server.sh with its standard output where the case puts it, at a port chosen first:
// the line that names its origin may never be read. A terminal is made by script(1), whose own
// output the test reads or not; the server is its child.
async function startWithOutput(output: Output) {
  const origin = `http://127.0.0.1:${await freePort()}`;
  const env = {
    ...process.env,
    PEBBLEWICK_SERVER_ORIGIN: origin,
    PEBBLEWICK_SERVER_DEVICES_DATABASE: "",
    // One address here stands for the many that send inside their budgets.
    PEBBLEWICK_SERVER_REST_PER_MINUTE: "1000000",
    PEBBLEWICK_SERVER_REST_PER_SECOND: "1000000",
  };
  const fullDisk = output === "a full disk" ? openSync("/dev/full", "w") : undefined;
  const child =
    output === "a terminal"
      ? spawn("script", ["-qfec", `exec "${script}"`, "/dev/null"], { env, stdio: ["ignore", "pipe", "pipe"] })
      : spawn(script, [], { env, stdio: ["ignore", fullDisk ?? "pipe", "pipe"] });
  if (fullDisk !== undefined) closeSync(fullDisk);
  let errors = "";
  child.stderr?.on("data", (chunk: Buffer) => (errors += chunk.toString()));
  const serverPid =
    output === "a terminal"
      ? await waitFor(() => Number(readFileSync(`/proc/${child.pid}/task/${child.pid}/children`, "utf8").trim()) || undefined)
      : (child.pid ?? 0);
  running.push({ child, serverPid });
  await waitFor(async () => {
    if (child.exitCode !== null) throw new Error(`The server ended with ${child.exitCode}: ${errors}`);
    return fetch(`${origin}/v1/nothing`).then(
      () => true,
      () => undefined,
    );
  }, startingMs);
  const server: Served = { origin };
  return { server, child, stdout: child.stdout };
}

// Requests with long targets, pipelined on a few connections as many at a time as a connection may
// have asked and not been answered; resolves once every one is answered.
async function longTargets(server: Served, count: number): Promise<void> {
  const connections = 8;
  const request = `GET /${"a".repeat(2000)} HTTP/1.1\r\nHost: server\r\n\r\n`;
  await Promise.all(
    Array.from({ length: connections }, async () => {
      const each = count / connections;
      const connection = rawConnection(server, "");
      for (let asked = 0; asked < each; ) {
        const requests = Math.min(mostAnswersKept, each - asked);
        connection.send(request.repeat(requests));
        asked += requests;
        await waitFor(() => (connection.answer().split("HTTP/1.1 404").length > asked ? true : undefined), 60_000);
      }
      connection.close();
    }),
  );
}

// The lines read from `stdout` until one says how many lines were dropped, and their bytes.
async function linesUntilDrops(stdout: NodeJS.ReadableStream) {
  let text = "";
  stdout.on("data", (chunk: Buffer) => (text += chunk.toString()));
  stdout.resume();
  const note = await waitFor(() => /^\S+ (\d+) lines of the log dropped since \S+: .*$/m.exec(text) ?? undefined, 10_000);
  return { dropped: Number(note[1]), bytes: Buffer.byteLength(text), lines: text.split(/\r?\n/) };
}

describe("a server whose standard output takes nothing", () => {
  // 3,000 lines of targets of 2,000 characters are 6 MB in full, some 800 KB cut to 200; a pipe
  // and a terminal with their readers' buffers hold less, so lines past the log's bound are
  // dropped.
  it.each<{ output: Output; read: boolean }>([
    { output: "a pipe", read: true },
    { output: "a terminal", read: true },
    { output: "a full disk", read: false },
  ])("keeps its members in their ticking room and lets newcomers in through a flood of long targets, with $output that takes no line", async ({ output, read }) => {
    const { server, child, stdout } = await startWithOutput(output);
    stdout?.pause();
    const { host, guest } = await hostAndGuest(server);
    await stillTicking(host.client);

    await longTargets(server, 3000);

    await stillTicking(host.client);
    await stillTicking(guest.client);
    const newcomer = await registeredClient(server, "새손님");
    expect(await newcomer.client.ack("room:host", { version: 2, bounds: { width: 1280, height: 720 } })).toMatchObject({ ok: true });
    expect([child.exitCode, host.client.closed, guest.client.closed]).toEqual([null, [], []]);
    if (read && stdout !== null) {
      const { dropped, bytes, lines } = await linesUntilDrops(stdout);
      expect(dropped).toBeGreaterThan(0);
      expect(bytes).toBeLessThan(2 * 1024 * 1024);
      expect(lines[0]).toMatch(/^\S+ game server listening on http:\/\/127\.0\.0\.1:\d+$/);
      // Every line whole and bounded: its time, then its text.
      expect(lines.slice(0, -1).filter((line) => !/^\S+Z \S/.test(line) || line.length > 1100)).toEqual([]);
    }
  }, 120_000);
});

describe("a process whose log holds lines as it ends on an error", () => {
  it("writes every line it held, each whole", async () => {
    const count = 1500;
    const child = spawn(resolve(import.meta.dirname, "../node_modules/.bin/tsx"), [resolve(import.meta.dirname, "support/endsOnError.ts"), String(count)], {
      stdio: ["ignore", "pipe", "ignore"],
    });
    let text = "";
    child.stdout.on("data", (chunk: Buffer) => (text += chunk.toString()));
    const [code] = (await once(child, "close")) as [number];

    const lines = text.split("\n").slice(0, -1);
    expect(code).toBe(1);
    expect(lines.map((line) => Number(/^\S+Z line (\d+) x+$/.exec(line)?.[1]))).toEqual(Array.from({ length: count }, (_, index) => index));
  }, 60_000);
});
