import { mkdtempSync, rmSync } from "node:fs";
import { connect as connectTcp } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { io, type Socket } from "socket.io-client";
import { afterEach, expect } from "vitest";
import { worldSnapshotSchema, type WorldSnapshot } from "../../../pages/game";
import { ackResultSchema, enterResultSchema, errorResultSchema, roomProfilesSchema } from "../../../pages/net";
import { silentLog } from "../../src/log";
import { startGameServer, type GameServer, type GameServerOptions } from "../../src/server";

const running: { close: () => unknown }[] = [];

afterEach(async () => {
  for (const item of running.splice(0).reverse()) await item.close();
});

// Closed after the test, before the servers started before it.
export function closeAfterTest(item: { close: () => unknown }): void {
  running.push(item);
}

// A server reached by its origin, in this process or in one of its own.
export type Served = Pick<GameServer, "origin">;

export async function testServer(options: GameServerOptions = {}): Promise<GameServer> {
  const server = await startGameServer({ port: 0, log: silentLog, testHooks: true, ...options });
  closeAfterTest(server);
  return server;
}

// A folder of the test's own, removed after the servers started after it have closed.
export function temporaryFolder(): string {
  const folder = mkdtempSync(join(tmpdir(), "pebblewick-test-"));
  closeAfterTest({ close: () => rmSync(folder, { recursive: true, force: true }) });
  return folder;
}

// Writes the request line as given, which fetch would have mended, and reads the answer's status.
export async function rawStatus(origin: string, target: string): Promise<number> {
  const { hostname, port } = new URL(origin);
  const socket = connectTcp(Number(port), hostname);
  let answer = "";
  socket.setEncoding("latin1");
  socket.on("data", (chunk: string) => (answer += chunk));
  socket.write(`GET ${target} HTTP/1.1\r\nHost: ${hostname}\r\nConnection: close\r\n\r\n`);
  await new Promise((resolve, reject) => socket.once("end", resolve).once("error", reject));
  return Number(/^HTTP\/1\.1 (\d{3}) /.exec(answer)?.[1]);
}

export type Registration = { deviceId: string; accessToken: string; expiresAt: number; secret: string };

// A JSON request to the REST interface, and its answer's status and body.
export async function post(origin: string, path: string, body: unknown) {
  const response = await fetch(`${origin}${path}`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(body),
  });
  return { status: response.status, json: (await response.json()) as Record<string, unknown> };
}

export async function register(server: Served, nickname = "하나"): Promise<Registration> {
  return (await post(server.origin, "/v1/devices", { nickname })).json as Registration;
}

const enterEvents = new Set(["room:host", "visit:join", "visit:resume"]);

// Everything the server sends must pass the validators the pages apply; a malformed record
// fails the test that received it. The raw value is kept, as the pages would parse it anew.
function wellFormed<T>(schema: { safeParse: (value: unknown) => { success: boolean } }, value: unknown, what = "") {
  if (!schema.safeParse(value).success) throw new Error(`The server sent a malformed record ${what}: ${JSON.stringify(value)}`);
  return value as T;
}

export type Client = {
  socket: Socket;
  snapshots: WorldSnapshot[];
  closed: unknown[];
  ack: (event: string, payload: unknown) => Promise<Record<string, unknown>>;
};

// `localAddress` picks the client's own address, as another machine would have.
type SocketOptions = { reconnection?: boolean; localAddress?: string };

export function openSocket(server: Served, auth: unknown, { reconnection = false, localAddress }: SocketOptions = {}): Socket {
  // The client hands `localAddress` on to its WebSocket, though its option types do not name it.
  const options = { transports: ["websocket"], reconnection, autoConnect: false, auth: auth as object, localAddress };
  const socket = io(server.origin, options);
  closeAfterTest({ close: () => socket.disconnect() });
  return socket;
}

// Connects a socket made by openSocket; rejects with the server's refusal, or with the reason its
// connection closed unanswered.
export function opened(socket: Socket): Promise<void> {
  return new Promise<void>((resolve, reject) => {
    socket.once("connect", () => resolve());
    socket.once("connect_error", reject);
    // The library closes it itself ("forced close") once the server has refused it.
    socket.io.on("close", (reason) => reason !== "forced close" && reject(new Error(reason)));
    socket.connect();
  });
}

// Connects as the pages do and records what the server pushes.
export async function connect(server: Served, accessToken: string, reconnection = false): Promise<Client> {
  const socket = openSocket(server, { version: 2, token: accessToken, health: true, idleSnapshots: true }, { reconnection });
  const client: Client = {
    socket,
    snapshots: [],
    closed: [],
    ack: async (event, payload) => {
      const answer: unknown = await socket.timeout(5000).emitWithAck(event, payload);
      return wellFormed(enterEvents.has(event) ? enterResultSchema : ackResultSchema, answer, event);
    },
  };
  socket.on("world:snapshot", (snapshot: unknown) => client.snapshots.push(wellFormed(worldSnapshotSchema, snapshot)));
  socket.on("room:closed", (payload: unknown) => client.closed.push(wellFormed(errorResultSchema, payload)));
  socket.on("room:profiles", (payload: unknown) => wellFormed(roomProfilesSchema, payload));
  await opened(socket);
  return client;
}

export async function registeredClient(server: Served, nickname = "하나") {
  const device = await register(server, nickname);
  return { device, client: await connect(server, device.accessToken) };
}

export const bounds = { width: 1280, height: 720 };

export async function inviteToken(server: Served, accessToken: string): Promise<string> {
  const response = await fetch(`${server.origin}/v1/rooms/me/invites`, {
    method: "POST",
    headers: { Authorization: `Bearer ${accessToken}` },
  });
  const { link } = (await response.json()) as { link: string };
  return link.slice(`${server.origin}/join/`.length);
}

// A host with its room open and one guest in it.
export async function hostAndGuest(server: Served) {
  const host = await registeredClient(server, "호스트");
  const hosted = await host.client.ack("room:host", { version: 2, bounds });
  const guest = await registeredClient(server, "손님");
  const joined = await guest.client.ack("visit:join", { version: 2, token: await inviteToken(server, host.device.accessToken) });
  return { host, guest, hosted, joined };
}

export async function waitFor<T>(probe: () => T | undefined | Promise<T | undefined>, timeoutMs = 3000): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (value !== undefined) return value;
    if (Date.now() > deadline) throw new Error("Timed out waiting for a condition.");
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
}

export const sleep = (milliseconds: number) => new Promise((resolve) => setTimeout(resolve, milliseconds));

// The room's snapshots go on arriving, one for every tick.
export async function stillTicking(room: { snapshots: { world: { tick: number } }[] }): Promise<void> {
  const from = room.snapshots.length;
  await waitFor(() => (room.snapshots.length >= from + 10 ? true : undefined));
  const ticks = room.snapshots.slice(Math.max(0, from - 1)).map((snapshot) => snapshot.world.tick);
  expect(ticks).toEqual(ticks.map((_, index) => (ticks[0] ?? 0) + index));
}
