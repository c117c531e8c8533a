// What one connection costs the game server at each stage of its life, at its worst within the
// server's bounds: the server's resident memory grown with a stage's connections all open,
// divided by their number, and what that comes to with the stage's cap full.
// Run from game-server/: npx tsx ../bench/game-server-connection-costs.mts
//
// The resident memory is read from /proc (VmRSS), the median of a few reads once a stage's
// connections are all in place, without forcing a garbage collection: what the operator's machine
// really gives the server, garbage not yet collected included. A stage is read before the server's
// own deadlines end its connections (5 s for a stalled answer or a sign-in, 8 s for a head), and the
// connections it ended before the reads are counted.
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { connect, type Socket } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { defaultConfig } from "../game-server/src/config";
import { mostAnswersKept } from "../game-server/src/limits/untakenAnswers";
import { attackerAddress } from "./game-server-attacks/loopbackAddresses.mts";
import { openRawRealtime, type RawRealtime } from "./game-server-attacks/rawRealtime.mts";
import { registerDevice } from "./game-server-attacks/registerDevices.mts";
import { startServerUnderTest } from "./game-server-attacks/serverUnderTest.mts";

const { httpConnections: plainCap, realtimeConnections: realtimeCap, writeStallMs } = defaultConfig;
const headBytes = 16 * 1024;
const mostHeaders = 64;
// Upgrades not yet signed in hold half of the realtime connections at the most.
const unsignedCap = realtimeCap / 2;
const reads = 5;
const readEveryMs = 200;

// Headers of one byte each, as many as a head may have, and a target that fills the rest.
function worstHead(line: (target: string) => string, fixed: string[]): string {
  const headers = Array.from({ length: mostHeaders - fixed.length }, (_, index) => `x${index.toString(36)}: a\r\n`).join("");
  const bare = line("/") + fixed.join("") + headers + "\r\n";
  return line(`/${"a".repeat(headBytes - bare.length - 64)}`) + fixed.join("") + headers;
}
const plainHead = worstHead((target) => `GET ${target} HTTP/1.1\r\n`, ["Host: server\r\n"]);
const upgradeHead = worstHead((target) => `GET /socket.io/?EIO=4&transport=websocket&t=${target.slice(1)} HTTP/1.1\r\n`, [
  "Host: server\r\n",
  "Upgrade: websocket\r\n",
  "Connection: Upgrade\r\n",
  "Sec-WebSocket-Version: 13\r\n",
  "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n",
]);

// A stage's connections, opened and in place: how many the server has closed, and how to end them.
type Held = { closed: () => number; release: () => void; after?: () => Promise<string> };
type Stage = { name: string; count: number; perAddress: number; hold: (origin: string, count: number, perAddress: number) => Promise<Held> };

const addressOf = (index: number, perAddress: number) => attackerAddress(Math.floor(index / perAddress));

// Node sockets, each writing `sends` once connected; in place once `ready` says so of what each
// has received (at once, if not given).
async function nodeSockets(origin: string, count: number, perAddress: number, sends: string, ready?: (received: string) => boolean): Promise<Held> {
  const { hostname, port } = new URL(origin);
  let closed = 0;
  let inPlace = 0;
  const sockets: Socket[] = [];
  await new Promise<void>((done) => {
    for (let index = 0; index < count; index += 1) {
      const socket = connect({ host: hostname, port: Number(port), localAddress: addressOf(index, perAddress) });
      let received = "";
      let counted = false;
      const placed = () => {
        if (counted) return;
        counted = true;
        inPlace += 1;
        if (inPlace === count) done();
      };
      socket.on("error", () => undefined);
      socket.once("close", () => {
        closed += 1;
        placed();
      });
      socket.on("data", (chunk: Buffer) => {
        received += chunk.toString("latin1");
        if (ready?.(received)) placed();
      });
      socket.once("connect", () => {
        if (sends !== "") socket.write(sends);
        if (ready === undefined) placed();
      });
      sockets.push(socket);
    }
  });
  return { closed: () => closed, release: () => sockets.forEach((socket) => socket.destroy()) };
}

// Sockets that never read, each asking the kernel for the smallest segment and receive window
// before it connects (which Node cannot), so that the server's answers leave only as fast as a
// narrow window lets them: they stay in the server, not in the client's kernel. In place once the
// first answer of each has come; `after` waits out the write stall and tells how many the server
// cut for not taking their answers, which it does only to a connection whose answers it still keeps.
async function narrowSockets(origin: string, count: number, perAddress: number, sends: string): Promise<Held> {
  const { hostname, port } = new URL(origin);
  const holder = spawn("python3", [new URL("./game-server-attacks/heldSockets.py", import.meta.url).pathname], { stdio: ["pipe", "pipe", "inherit"] });
  holder.stdin.write(`${JSON.stringify({ host: hostname, port: Number(port), payload: Buffer.from(sends, "latin1").toString("base64"), segment: 536, receiveBuffer: 1024 })}\n`);
  let closed = 0;
  const cutAfterMs: number[] = [];
  let answered = 0;
  let allAnswered: () => void = () => undefined;
  createInterface({ input: holder.stdout }).on("line", (line) => {
    const [what, , value] = line.split(" ");
    if (what === "status") answered += 1;
    if (what === "closed" || what === "failed") {
      closed += 1;
      if (what === "closed") cutAfterMs.push(Number(value));
    }
    if (answered + closed >= count) allAnswered();
  });
  const answeredAll = new Promise<void>((done) => (allAnswered = done));
  for (let index = 0; index < count; index += 1) holder.stdin.write(`${addressOf(index, perAddress)}\n`);
  await answeredAll;
  return {
    closed: () => closed,
    release: () => holder.kill(),
    async after() {
      await new Promise((done) => setTimeout(done, writeStallMs * 2));
      const cut = [...cutAfterMs].sort((a, b) => a - b);
      return `${cut.length} of ${count} cut by the server, after ${cut[0] ?? "-"} to ${cut.at(-1) ?? "-"} ms`;
    },
  };
}

// Devices registered over REST, each signed in on one realtime connection that then reads no more.
async function signedIn(origin: string, count: number, perAddress: number): Promise<Held> {
  const addresses = Math.ceil(count / perAddress);
  const connections: RawRealtime[] = [];
  let closed = 0;
  await Promise.all(
    Array.from({ length: addresses }, async (_, address) => {
      for (let index = address * perAddress; index < Math.min(count, (address + 1) * perAddress); index += 1) {
        const localAddress = addressOf(index, perAddress);
        const device = await registerDevice(origin, localAddress, `cost ${index}`);
        const connection = await openRawRealtime(origin, device.accessToken, localAddress);
        connection.socket.once("close", () => (closed += 1));
        connection.stopReading();
        connections.push(connection);
      }
    }),
  );
  return { closed: () => closed, release: () => connections.forEach((connection) => connection.close()) };
}

const pipelined = `${plainHead}\r\n`.repeat(mostAnswersKept);
const stages: Stage[] = [
  { name: "plain, idle", count: plainCap, perAddress: 50, hold: (origin, count, perAddress) => nodeSockets(origin, count, perAddress, "") },
  { name: "half-sent head", count: plainCap, perAddress: 50, hold: (origin, count, perAddress) => nodeSockets(origin, count, perAddress, plainHead) },
  // Seven connections' requests are within an address's REST budget of 120.
  { name: "stalled answers", count: plainCap, perAddress: 7, hold: (origin, count, perAddress) => narrowSockets(origin, count, perAddress, pipelined) },
  {
    name: "upgrading, not signed in",
    count: unsignedCap,
    perAddress: 10,
    hold: (origin, count, perAddress) => nodeSockets(origin, count, perAddress, `${upgradeHead}\r\n`, (received) => received.includes("\r\n\r\n")),
  },
  { name: "signed in, not reading", count: realtimeCap, perAddress: 60, hold: signedIn },
];

const rssKiB = (pid: number) => Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, "utf8"))?.[1]);
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] ?? 0;
async function medianRss(pid: number): Promise<number> {
  const values: number[] = [];
  for (let read = 0; read < reads; read += 1) {
    await new Promise((done) => setTimeout(done, readEveryMs));
    values.push(rssKiB(pid));
  }
  return median(values);
}

const only = process.argv[2];
const store = mkdtempSync(join(tmpdir(), "pebblewick-costs-"));
const loadAtStart = readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");
console.log(`load average ${loadAtStart}`);
for (const stage of stages.filter(({ name }) => only === undefined || name.startsWith(only))) {
  const server = await startServerUnderTest(resolve(".."), join(store, stage.name.replace(/\W+/g, "-")));
  await new Promise((done) => setTimeout(done, 2000));
  const before = await medianRss(server.pid);
  const startedAt = performance.now();
  const held = await stage.hold(server.origin, stage.count, stage.perAddress);
  const inPlaceMs = performance.now() - startedAt;
  const after = await medianRss(server.pid);
  const closedBeforeReads = held.closed();
  // What the connections closed before the reads cost is counted against those still held.
  const perConnection = ((after - before) * 1024) / (stage.count - closedBeforeReads);
  const atCap = (perConnection * stage.count) / 2 ** 20;
  const more = held.after === undefined ? "" : `; ${await held.after()}`;
  console.log(
    `${stage.name}: ${stage.count} connections in place in ${Math.round(inPlaceMs)} ms, ${closedBeforeReads} closed before the reads; ` +
      `RSS ${Math.round(before / 1024)} -> ${Math.round(after / 1024)} MiB, ${Math.round(perConnection / 1024)} KiB each, ${atCap.toFixed(0)} MiB at ${stage.count}${more}`,
  );
  held.release();
  await server.stop();
}
rmSync(store, { recursive: true, force: true });
