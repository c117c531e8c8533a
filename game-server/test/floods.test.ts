import { describe, expect, it } from "vitest";
import type { GameServer, GameServerOptions } from "../src/server";
import { hostAndGuest, opened, openSocket, register, stillTicking, testServer, waitFor } from "./support/harness";
import { openRawSocketIo, openRawWebSocket } from "./support/rawWebSocket";

const flood = 500;

// A server with small budgets whose log the test reads, and a room playing on it meanwhile.
async function serverWithRoom(settings: GameServerOptions) {
  const lines: string[] = [];
  const server = await testServer({ refusalLogMs: 100, ...settings, log: (line) => lines.push(line) });
  const { host } = await hostAndGuest(server);
  await waitFor(() => host.client.snapshots.at(-1));
  return { server, lines, room: host.client };
}

async function rawClient(server: GameServer) {
  const device = await register(server, "홍수");
  return openRawSocketIo(server.origin, { version: 2, token: device.accessToken, health: true, idleSnapshots: true });
}

describe("a connection flooding the realtime interface", () => {
  it("gets answers to its refused events up to its budget, then loses its connection unanswered", async () => {
    // A clock that stands still: no refusal is earned back while the test runs. The budget of
    // messages, met first by a flood this size, is out of the way.
    const settings = { refusalsPerSecond: 5, messagesPerSecond: 1000, refusalLogMs: 1000, clock: () => 0 };
    const { server, lines, room } = await serverWithRoom(settings);
    const raw = await rawClient(server);
    const refused = (id: number) => `42${id}${JSON.stringify(["player:input", { visitId: "none", seq: 1, movement: { x: 1, y: 0 } }])}`;
    const answers = () => raw.texts().filter((text) => text.startsWith("43"));

    for (let id = 0; id < 15; id += 1) {
      raw.sendTogether([refused(id)]);
      await waitFor(() => answers()[id]);
    }
    raw.sendTogether(Array.from({ length: flood }, (_, id) => refused(15 + id)));
    await raw.ended();

    // Three seconds' worth of refusals, each answered as the client expects.
    expect(answers()).toEqual(Array.from({ length: 15 }, (_, id) => `43${id}[{"ok":false,"code":"INVALID_INPUT"}]`));
    await waitFor(() => lines.find((line) => line.includes("connections cut")), 5000);
    expect(lines.filter((line) => line.includes("refused"))).toEqual([
      "from 127.0.0.1 in the last 1 s: 16 events refused, 1 connections cut past their budget of refusals",
    ]);
    await stillTicking(room);
  });

  const ping = 0x9;
  const bigEvent = `42${JSON.stringify(["nothing", "a".repeat(3000)])}`;

  it.each([
    { label: "unknown events", handshake: true, message: '42["nothing",1]', count: flood, why: "past their budget of messages" },
    { label: "events that ask for no answer", handshake: true, message: '42["player:input",{}]', count: flood, why: "past their budget of messages" },
    { label: "answers to heartbeats never sent", handshake: true, message: "3", count: flood, why: "past their budget of messages" },
    { label: "answers to heartbeats before its handshake", handshake: false, message: "3", count: flood, why: "past their budget of messages" },
    // Answered by the WebSocket layer itself, below every handler.
    { label: "pings", handshake: true, message: "", opcode: ping, count: flood, why: "past their budget of messages" },
    // Well within its messages, but 3 KB each.
    { label: "large messages", handshake: true, message: bigEvent, count: 40, why: "past their budget of bytes" },
    { label: "a message past the largest", handshake: true, message: `42${JSON.stringify(["nothing", "a".repeat(5000)])}`, count: 1, why: "for a message too large" },
  ])("is cut for $label: $why", async ({ handshake, message, opcode, count, why }) => {
    const { server, lines, room } = await serverWithRoom({ messagesPerSecond: 20 });
    const raw = handshake ? await rawClient(server) : await openRawWebSocket(server.origin);

    raw.sendTogether(
      Array.from({ length: count }, () => message),
      opcode,
    );

    await raw.ended();
    await waitFor(() => lines.find((line) => line.endsWith(`: 1 connections cut ${why}`)));
    await stillTicking(room);
  });

  it("makes its address wait before it connects again, while other addresses get in", async () => {
    // A clock that stands still: the address earns no handshake back while the test runs.
    const { server, room } = await serverWithRoom({ messagesPerSecond: 20, clock: () => 0 });
    const raw = await rawClient(server);
    const device = await register(server, "다시");
    const auth = { version: 2, token: device.accessToken, health: true, idleSnapshots: true };

    raw.sendTogether(Array.from({ length: flood }, () => '42["nothing",1]'));
    await raw.ended();

    await expect(opened(openSocket(server, auth))).rejects.toThrow("RATE_LIMITED");
    await opened(openSocket(server, auth, { localAddress: "127.0.0.2" }));
    await stillTicking(room);
  });
});

