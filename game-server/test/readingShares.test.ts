import { PassThrough } from "node:stream";
import { describe, expect, it } from "vitest";
import { createReadingShares } from "../src/realtime/readingShares";
import { bounds, connect, hostAndGuest, register, stillTicking, testServer, waitFor } from "./support/harness";
import { openRawSocketIo, openRawWebSocket, type RawWebSocket } from "./support/rawWebSocket";
import { watchServerSockets } from "./support/serverSockets";
import { clientFrame } from "./support/webSocketFrames";

const ping = 0x9;
const pings = (count: number) => Array.from({ length: count }, () => "");
const pingBytes = clientFrame("", ping).length;
const pongsOf = (floods: RawWebSocket[]) => floods.map((raw) => raw.pongs());
const allAnswered = (floods: RawWebSocket[], count: number) => (floods.every((raw) => raw.pongs() === count) ? true : undefined);

// A server that reads 10 messages a second from all connections together, on a clock the test
// moves, a room playing on it, and `floodCount` more connections: with five, seven share the
// server's reading, under 1.5 messages a second each, as under a flood from a thousand connections.
async function serverWithFloods(floodCount = 5) {
  let now = 0;
  const lines: string[] = [];
  const settings = { realtimeMessagesPerSecond: 10, messagesPerSecond: 100, refusalLogMs: 100, signInTimeoutMs: 60_000 };
  const server = await testServer({ ...settings, clock: () => now, log: (line) => lines.push(line) });
  const sockets = watchServerSockets(Number(new URL(server.origin).port));
  const room = await hostAndGuest(server);
  const floods = await Promise.all(
    Array.from({ length: floodCount }, async () => {
      const device = await register(server, "홍수");
      return openRawSocketIo(server.origin, { version: 2, token: device.accessToken, health: true, idleSnapshots: true });
    }),
  );
  const cuts = () => lines.filter((line) => line.includes("cut"));
  // Until the server has read this much of what the connection sent, and holds it back.
  const readAndHeld = (raw: RawWebSocket, bytes: number) =>
    waitFor(() => (sockets.keptUnhanded(raw.localPort() ?? 0) >= bytes ? true : undefined));
  // The floods spend the server's budget, and are held back.
  const spend = async () => {
    for (const raw of floods) raw.sendTogether(pings(30), ping);
    await waitFor(() => allAnswered(floods, 30));
  };
  return { server, room, floods, cuts, readAndHeld, spend, pass: (milliseconds: number) => (now += milliseconds) };
}

type Floods = Awaited<ReturnType<typeof serverWithFloods>>;

describe("connections that together send more than the server reads", () => {
  it("are held back in turn past their share, not cut, while a player's messages and a room's ticks go on", async () => {
    const { room, floods, cuts, readAndHeld, spend, pass } = await serverWithFloods();

    // Past each one's share, far inside its own budget.
    await spend();
    for (const raw of floods) raw.sendTogether(pings(30), ping);
    for (const raw of floods) await readAndHeld(raw, 30 * pingBytes);
    expect(pongsOf(floods)).toEqual(pongsOf(floods).map(() => 30));

    // A player with several messages under way at once, more than its share, is held at worst.
    const visitId = String(room.hosted["visitId"]);
    const inputs = [1, 2, 3, 4, 5, 6].map((seq) => room.host.client.ack("player:input", { visitId, seq, movement: { x: 1, y: 0 } }));
    await stillTicking(room.host.client);

    // What piled up meanwhile is read once their shares have refilled, every message of it.
    pass(30_000);
    expect(await Promise.all(inputs)).toEqual(inputs.map(() => ({ ok: true })));
    await waitFor(() => allAnswered(floods, 60));
    expect(cuts()).toEqual([]);
  });

  it("keeps a connection held while the WebSocket layer works through a backlog it paused the socket for", async () => {
    const { floods, readAndHeld, pass } = await serverWithFloods(2);
    const [spender, large] = floods as [RawWebSocket, RawWebSocket];
    spender.sendTogether(pings(30), ping);
    await waitFor(() => (spender.pongs() === 30 ? true : undefined));
    // Events of nearly the largest size, each answered with a refusal: five of them are more in one
    // chunk than the WebSocket layer takes before it pauses the socket, and resumes it once through.
    const event = (id: number) => `42${id}["player:chat",{"visitId":"${"가".repeat(1300)}"}]`;
    const events = (from: number) => [0, 1, 2, 3, 4].map((index) => event(from + index));
    const answers = () => large.texts().filter((text) => text.startsWith("43")).length;

    large.sendTogether(events(1));
    await waitFor(() => (answers() === 5 ? true : undefined));
    large.sendTogether(events(6));

    await readAndHeld(large, clientFrame(event(6)).length);
    expect(answers()).toBe(5);
    pass(30_000);
    await waitFor(() => (answers() === 10 ? true : undefined));
  });

  it.each([
    {
      label: "asks far more than its share in one chunk",
      answered: 0,
      // Inside its own budget of 300 messages, but a minute of its share.
      send: (_: Floods, greedy: RawWebSocket) => greedy.sendTogether(pings(100), ping),
    },
    {
      label: "sends on while it is held, a few messages at a time, far more than its share together",
      answered: 30,
      async send({ readAndHeld, pass }: Floods, greedy: RawWebSocket) {
        greedy.sendTogether(pings(30), ping);
        await waitFor(() => (greedy.pongs() === 30 ? true : undefined));
        for (let piece = 1; piece <= 7; piece += 1) {
          greedy.sendTogether(pings(10), ping);
          await readAndHeld(greedy, piece * 10 * pingBytes);
        }
        pass(30_000);
      },
    },
  ])("cuts a connection that $label while the server's budget is spent, answering none of what it owes", async ({ answered, send }) => {
    const fixture = await serverWithFloods();
    const { room, floods, cuts } = fixture;
    const [first, greedy] = floods as [RawWebSocket, RawWebSocket];
    first.sendTogether(pings(30), ping);
    await waitFor(() => (first.pongs() === 30 ? true : undefined));

    await send(fixture, greedy);
    await greedy.ended();
    await waitFor(() => cuts().find((line) => line.endsWith(": 1 connections cut past their share of what the server reads")));
    expect(greedy.pongs()).toBe(answered);
    await stillTicking(room.host.client);
  });

  it("holds nothing against a player for what it read while the server read less than its budget", () => {
    let now = 0;
    const shares = createReadingShares({ realtimeMessagesPerSecond: 100, clock: () => now });
    const sockets = Array.from({ length: 10 }, () => new PassThrough());
    const [player, flood] = sockets.map((socket) => shares.watch(socket));
    for (const socket of sockets) shares.signedIn(socket);
    // Five messages every tenth of a second for half a minute, five times its share of ten a second,
    // alone on the server.
    for (let tick = 0; tick < 300; tick += 1) {
      now += 100;
      expect(player?.read(5)).toBeUndefined();
    }
    // Then a flood spends the server's budget.
    flood?.read(500);
    expect(player?.read(5)).toBeUndefined();
  });
});

describe("connections not yet signed in, while the server's budget is spent", () => {
  it("take nothing from the share of a player signed in, however many are open", async () => {
    const { server, room, floods, pass } = await serverWithFloods(1);
    // Forty sockets that never sign in, open as long as the test runs; the room's two connections
    // and the flood share the server's reading, over three messages a second each.
    await Promise.all(Array.from({ length: 40 }, () => openRawWebSocket(server.origin)));
    // Every share full again, and the server's budget.
    pass(10_000);
    const [flood] = floods as [RawWebSocket];
    flood.sendTogether(pings(30), ping);
    await waitFor(() => (flood.pongs() === 30 ? true : undefined));

    // One input under way at a time, three in all: a second of its share.
    const visitId = String(room.hosted["visitId"]);
    for (const seq of [1, 2, 3]) {
      expect(await room.host.client.ack("player:input", { visitId, seq, movement: { x: 1, y: 0 } })).toEqual({ ok: true });
    }
  });

  it("are read no further than their first chunk until they sign in, while a newcomer's sign-in goes through", async () => {
    const { server, readAndHeld, spend } = await serverWithFloods();
    const silent = await openRawWebSocket(server.origin);
    await spend();

    silent.sendTogether(pings(1), ping);
    await waitFor(() => (silent.pongs() === 1 ? true : undefined));
    silent.sendTogether(pings(1), ping);
    await readAndHeld(silent, pingBytes);
    expect(silent.pongs()).toBe(1);

    const newcomer = await connect(server, (await register(server, "새로")).accessToken);
    expect(await newcomer.ack("room:host", { version: 2, bounds })).toMatchObject({ ok: true });
  });
});
