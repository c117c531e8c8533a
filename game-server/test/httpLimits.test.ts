import { once } from "node:events";
import { connect as connectTcp } from "node:net";
import { describe, expect, it } from "vitest";
import { bodyGraceMs } from "../src/limits/plainConnections";
import { mostAnswersKept } from "../src/limits/untakenAnswers";
import type { GameServer } from "../src/server";
import { closeAfterTest, opened, openSocket, register, testServer, waitFor } from "./support/harness";
import { beingAnswered, rawConnection } from "./support/rawHttp";
import { openRawSocketIo } from "./support/rawWebSocket";
import { watchServerSockets } from "./support/serverSockets";
import { unreadAnswers } from "./support/unreadAnswers";

const request = (path: string, method = "GET") => `${method} ${path} HTTP/1.1\r\nHost: server\r\n\r\n`;

// Whether a plain request from `localAddress` is answered, or its connection turned away (with
// 503 when the server is full).
async function answered(server: GameServer, localAddress: string): Promise<boolean> {
  const connection = rawConnection(server, `GET /v1/nothing HTTP/1.1\r\nHost: server\r\nConnection: close\r\n\r\n`, localAddress);
  await connection.ended;
  return connection.statuses().length === 1 && connection.statuses()[0] !== 503;
}

describe("the REST budget of refusals", () => {
  // The realtime path takes only upgrades; a plain request for it is one more request.
  it.each([
    { label: "REST requests", method: "GET", path: "/v1/rooms/me", answered: 401 },
    { label: "plain requests for the realtime path", method: "GET", path: "/socket.io/?EIO=4&transport=polling", answered: 404 },
    { label: "preflight requests", method: "OPTIONS", path: "/v1/devices", answered: 204 },
    { label: "requests for a target no URL can hold", method: "GET", path: "//a:99999", answered: 400 },
  ])("answers $label up to it, then closes a kept-alive connection that pipelines more, and sums the refusals up in the log", async ({ method, path, answered }) => {
    const lines: string[] = [];
    // A clock that stands still: no request or refusal is earned back while the test runs. The
    // refusals are summed up in one window, which ends as the server closes.
    const settings = { restRequestsPerMinute: 5, restRefusalsPerMinute: 10, refusalLogMs: 60_000, clock: () => 0 };
    const server = await testServer({ ...settings, log: (line) => lines.push(line) });
    const connection = rawConnection(server, "");

    for (let answers = 1; answers <= 15; answers += 1) {
      connection.send(request(path, method));
      await waitFor(() => (connection.statuses().length === answers ? true : undefined));
    }
    connection.send(request(path, method).repeat(300));
    await connection.ended;

    expect(connection.statuses()).toEqual([...Array<number>(5).fill(answered), ...Array<number>(10).fill(429)]);
    // A new connection of that address is closed before a request on it is read.
    const again = rawConnection(server, request(path, method).repeat(300));
    await again.ended;
    expect(again.statuses()).toEqual([]);
    await server.close();
    const summed = lines.filter((line) => line.startsWith("from "));
    expect(summed).toEqual([expect.stringMatching(/^from 127\.0\.0\.1 in the last 60 s: \d+ requests refused, 1 connections refused past their answers of 429$/)]);
    expect(lines.filter((line) => line.includes(" 429 "))).toEqual([]);
  });
});

describe("a request body refused before it is read", () => {
  const head = (type: string) => `POST /v1/devices HTTP/1.1\r\nHost: server\r\nContent-Type: ${type}\r\nTransfer-Encoding: chunked\r\n\r\n`;
  const byte = "1\r\na\r\n";

  it.each([
    { label: "of a type the pages never send", status: 415, type: "text/plain", first: "", budget: 120 },
    // Every record is one piece or a few, however the network cuts it.
    { label: "in more pieces than any record needs", status: 413, type: "application/json", first: byte.repeat(200), budget: 120 },
    { label: "from an address past its budget", status: 429, type: "application/json", first: "", budget: 1 },
  ])("answers a body $label with $status, and closes its connection with the answer while its client goes on sending it a byte at a time", async ({ status, type, first, budget }) => {
    // A deadline no test waits for: only the answer may end the connection.
    const server = await testServer({ requestTimeoutMs: 60_000, restRequestsPerMinute: budget, clock: () => 0 });
    if (budget === 1) await answered(server, "127.0.0.1");
    const connection = rawConnection(server, head(type) + first);
    let open = true;
    void connection.ended.then(() => (open = false));

    for (let sent = 0; sent < 200 && open; sent += 1) {
      connection.send(byte);
      await new Promise((resolve) => setTimeout(resolve, 5));
    }

    expect(open).toBe(false);
    expect(connection.statuses()).toEqual([status]);
    expect(connection.answer()).toContain("Connection: close\r\n");
  });
});

describe("a request body in chunks", () => {
  it("is read as a whole when it comes in as few pieces as a record may", async () => {
    const server = await testServer();
    const body = JSON.stringify({ nickname: "pebble" });
    const chunks = [...Buffer.from(body)].map((byte) => `1\r\n${String.fromCharCode(byte)}\r\n`).join("");

    const connection = rawConnection(server, `POST /v1/devices HTTP/1.1\r\nHost: server\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n${chunks}0\r\n\r\n`);
    await connection.ended;

    expect(connection.statuses()).toEqual([201]);
  });
});

describe("the log of a pipelining connection", () => {
  // Past the address's budget of 5 requests and 5 answers of 429, its connection is closed with
  // the answers queued behind the first still unwritten. The refusals are summed up in one window,
  // which ends as the server closes.
  it.each([
    { label: "within its budget", budget: {}, summed: [] },
    {
      label: "past its budget",
      budget: { restRequestsPerMinute: 5, restRefusalsPerMinute: 5 },
      summed: ["from 127.0.0.1 in the last 60 s: 6 requests refused, 5 requests not answered"],
    },
  ])("lines only the answers written, $label, and counts the others", async ({ budget, summed }) => {
    const lines: string[] = [];
    const server = await testServer({ ...budget, refusalLogMs: 60_000, clock: () => 0, log: (line) => lines.push(line) });
    const connection = rawConnection(server, request("/v1/nothing").repeat(mostAnswersKept));

    if (summed.length === 0) await waitFor(() => (connection.statuses().length === mostAnswersKept ? true : undefined));
    else await connection.ended;
    await server.close();

    expect(lines.filter((line) => line.startsWith("from "))).toEqual(summed);
    const lined = lines.filter((line) => line.startsWith("GET /v1/nothing 404 "));
    expect(lined.length).toBe(connection.statuses().length);
  });
});

describe("the plain HTTP connections of one address", () => {
  it("are refused past the limit while every one held is being answered, and taken again as one closes", async () => {
    const lines: string[] = [];
    // A clock that stands still: the bodies held are never late.
    const server = await testServer({ httpConnectionsPerAddress: 2, refusalLogMs: 1000, clock: () => 0, log: (line) => lines.push(line) });
    const held = [await beingAnswered(server, "127.0.0.2"), await beingAnswered(server, "127.0.0.2")];

    expect(await answered(server, "127.0.0.2")).toBe(false);
    expect(await answered(server, "127.0.0.1")).toBe(true);
    held[0]?.close();
    await waitFor(async () => (await answered(server, "127.0.0.2")) || undefined);
    const refusals = await waitFor(() => lines.find((line) => line.includes("connections refused")), 5000);
    expect(refusals).toMatch(/^from 127\.0\.0\.2 in the last 1 s: (.*, )?\d+ connections refused(, .*)?$/);
  });

  // Held open, they would keep every other client out, members of a room coming back included.
  // A client means to hold a request whose body it sends at a snail's pace, at a REST request's cost.
  it.each([
    { label: "the server's", limits: { httpConnections: 2 }, from: ["127.0.0.4", "127.0.0.5"] },
    { label: "their address's", limits: { httpConnectionsPerAddress: 2 }, from: ["127.0.0.4", "127.0.0.4"] },
  ])("past $label limit, give a newcomer the place of a request whose body has not all come within a second of its head, and not sooner", async ({ limits, from }) => {
    let now = 0;
    const server = await testServer({ ...limits, requestTimeoutMs: 60_000, clock: () => now });
    const held = [await beingAnswered(server, from[0]), await beingAnswered(server, from[1])];

    now = bodyGraceMs - 1;
    expect(await answered(server, "127.0.0.4")).toBe(false);
    now = bodyGraceMs;
    expect(await answered(server, "127.0.0.4")).toBe(true);
    await held[0]?.ended;
  });

  it.each([
    { label: "the server's", limits: { httpConnections: 3 }, from: ["127.0.0.4", "127.0.0.5", "127.0.0.6"] },
    { label: "their address's", limits: { httpConnectionsPerAddress: 3 }, from: ["127.0.0.4", "127.0.0.4", "127.0.0.4"] },
  ])("past $label limit, end for each newcomer the one that has held its place for nothing the longest", async ({ limits, from }) => {
    let now = 0;
    // A deadline no test waits for: only a newcomer may end a connection.
    const server = await testServer({ ...limits, requestTimeoutMs: 60_000, clock: () => now });
    // Its body late from the grace on, before the others came.
    const lateBody = await beingAnswered(server, from[0]);
    now = bodyGraceMs + 200;
    const idle = rawConnection(server, "GET /v1/nothing HTTP/1.1\r\nHost: server\r\n\r\n", from[1]);
    await waitFor(() => (idle.statuses().length === 1 ? true : undefined));
    const halfHead = rawConnection(server, "GET /v1/rooms/me HTTP/1.1\r\nHost: ser", from[2]);
    await halfHead.connected;

    // Newcomers whose own bodies are on time, which none may end.
    await beingAnswered(server, "127.0.0.4");
    await lateBody.ended;
    await beingAnswered(server, "127.0.0.4");
    await idle.ended;
    await beingAnswered(server, "127.0.0.4");
    await halfHead.ended;
    expect(await answered(server, "127.0.0.4")).toBe(false);
  });

  it("do not count an upgraded realtime connection, which has a limit of its own", async () => {
    const server = await testServer({ httpConnectionsPerAddress: 2 });
    const device = await register(server);
    const auth = { version: 2, token: device.accessToken, health: true, idleSnapshots: true };

    for (let index = 0; index < 3; index += 1) await opened(openSocket(server, auth, { localAddress: "127.0.0.3" }));

    expect(await answered(server, "127.0.0.3")).toBe(true);
  });
});

describe("answers a client does not take", () => {
  // Its answers past what the kernel holds keep a place no more than an idle connection does.
  it.each([
    { label: "the server's", limits: { httpConnections: 10 } },
    { label: "their address's", limits: { httpConnectionsPerAddress: 10 } },
  ])("hold none of $label places that a newcomer or a member signing in needs", async ({ limits }) => {
    const server = await testServer({ ...limits, restRequestsPerMinute: 1_000_000, restRequestsPerSecond: 1_000_000, restRefusalsPerMinute: 1_000_000 });
    const device = await register(server);

    // One more than there are places: the last ones take the places of the idle one the device
    // was registered on, if it is still open, and of the first, before it asks anything.
    const { stalled } = await unreadAnswers(server, 11, "127.0.0.9");
    expect(stalled()).toBe(10);

    expect(await answered(server, "127.0.0.9")).toBe(true);
    const auth = { version: 2, token: device.accessToken, health: true, idleSnapshots: true };
    await opened(openSocket(server, auth, { localAddress: "127.0.0.9" }));
  });
});

describe("a connection whose client takes none of its answers", () => {
  it("is cut once the write stall has passed on the server's clock, and the cut is noted", async () => {
    const lines: string[] = [];
    const server = await testServer({ restRequestsPerMinute: 100_000, refusalLogMs: 60_000, log: (line) => lines.push(line) });
    const sockets = watchServerSockets(Number(new URL(server.origin).port));
    const {
      ports: [port = 0],
    } = await unreadAnswers(server, 1);
    server.controls.moveClockAhead(5000);

    await waitFor(() => (sockets.closed(port) ? true : undefined), 5000);
    await server.close();
    expect(lines.filter((line) => line.startsWith("from "))).toEqual([expect.stringMatching(/^from 127\.0\.0\.1 in the last 60 s: 1 connections cut not taking their answers(, \d+ requests not answered)?$/)]);
  });
});

describe("requests pipelined on one connection", () => {
  // The server reads a few at once, as Node parses every request of a chunk it has read.
  it.each([
    { label: "as many as a connection may have asked and not been answered", requests: mostAnswersKept, cut: false },
    { label: "one more than that", requests: mostAnswersKept + 1, cut: true },
  ])("are answered up to $label, or cut, with the cut noted", async ({ requests, cut }) => {
    const lines: string[] = [];
    const server = await testServer({ refusalLogMs: 60_000, log: (line) => lines.push(line) });
    const connection = rawConnection(server, request("/v1/nothing").repeat(requests));

    if (cut) await connection.ended;
    else await waitFor(() => (connection.statuses().length === requests ? true : undefined));
    await server.close();

    expect(connection.statuses()).toEqual(cut ? [] : Array<number>(requests).fill(404));
    // The answers worked out for those before it go with it.
    const noted = `from 127.0.0.1 in the last 60 s: 1 connections cut pipelining more than ${mostAnswersKept} requests, ${mostAnswersKept} requests not answered`;
    expect(lines.filter((line) => line.startsWith("from "))).toEqual(cut ? [noted] : []);
  });
});

describe("a request head", () => {
  const headers = (count: number, size = 1) => Array.from({ length: count }, (_, index) => `x-${index}: ${"a".repeat(size)}\r\n`).join("");
  const plain = "GET /v1/rooms/me HTTP/1.1\r\nHost: server\r\n";
  const upgrade = "GET /socket.io/?EIO=4&transport=websocket HTTP/1.1\r\nHost: server\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
  it.each([
    { label: "a request with more headers than any client sends", text: plain + headers(64), status: 431 },
    { label: "a request with more bytes of headers than any client sends", text: plain + headers(2, 9 * 1024), status: 431 },
    { label: "an upgrade with more headers than any client sends", text: upgrade + headers(60), status: 431 },
    { label: "an upgrade with more bytes of headers than any client sends", text: upgrade + headers(2, 9 * 1024), status: 431 },
    { label: "a request with as many headers as a client behind proxies may send", text: plain + headers(63, 100), status: 401 },
    { label: "an upgrade with as many headers as a client behind proxies may send", text: upgrade + headers(59, 100), status: 101 },
  ])("is refused, or answered, for $label", async ({ text, status }) => {
    const server = await testServer();
    const connection = rawConnection(server, `${text}\r\n`);

    await waitFor(() => (connection.statuses().length > 0 ? true : undefined));

    expect(connection.statuses()).toEqual([status]);
  });
});

describe("a request that does not all come", () => {
  it.each([
    { label: "nothing at all", text: "" },
    { label: "half its headers", text: "GET /v1/rooms/me HTTP/1.1\r\nHost: ser" },
    { label: "part of its body", text: 'POST /v1/devices HTTP/1.1\r\nHost: server\r\nContent-Type: application/json\r\nContent-Length: 30\r\n\r\n{"nickname":' },
  ])("is cut when it has sent $label by the deadline", async ({ text }) => {
    const server = await testServer({ requestTimeoutMs: 300 });
    const started = performance.now();

    const connection = rawConnection(server, text);
    await connection.ended;

    expect(performance.now() - started).toBeLessThan(2000);
    expect(connection.statuses()).toEqual([408]);
    expect(await answered(server, "127.0.0.1")).toBe(true);
  });
});

describe("an upgrade for a path that is not the realtime connection's", () => {
  it("is closed at once, so a client that keeps its own side open holds up neither a descriptor nor the server's close", async () => {
    const server = await testServer();
    const { hostname, port } = new URL(server.origin);
    const socket = connectTcp({ port: Number(port), host: hostname, allowHalfOpen: true });
    socket.on("error", () => undefined);
    closeAfterTest({ close: () => socket.destroy() });
    const started = performance.now();

    socket.write("GET /elsewhere HTTP/1.1\r\nHost: server\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n");
    await once(socket.resume(), "end");
    await server.close();

    expect(performance.now() - started).toBeLessThan(900);
  });
});

describe("a stopping server", () => {
  it("ends the connections whose clients do not finish closing, after a short grace", async () => {
    const server = await testServer({ closeGraceMs: 200 });
    const device = await register(server);
    const auth = { version: 2, token: device.accessToken, health: true, idleSnapshots: true };
    const clients = await Promise.all([0, 1, 2].map(() => openRawSocketIo(server.origin, auth)));
    // They read nothing more, so never learn that the server is closing, nor answer it.
    for (const client of clients) client.pause();
    const started = performance.now();

    await server.close();

    expect(performance.now() - started).toBeLessThan(2000);
  });

  it("answers 503 to a request whose body ends while it stops, and takes nothing from its database", async () => {
    const lines: string[] = [];
    // Long enough that the server waits for this client, which closes once answered.
    const server = await testServer({ closeGraceMs: 60_000, log: (line) => lines.push(line) });
    const connection = await beingAnswered(server);

    const closed = server.close();
    connection.send('"a nickname of 1"}');
    await connection.ended;
    await closed;

    expect(connection.statuses()).toEqual([100, 503]);
    expect(lines.filter((line) => line.startsWith("POST"))).toEqual([expect.stringMatching(/^POST \/v1\/devices 503 /)]);
  });
});
