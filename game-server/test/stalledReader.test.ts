import { describe, expect, it } from "vitest";
import type { GameServer, GameServerOptions } from "../src/server";
import { bounds, inviteToken, post, register, registeredClient, sleep, testServer, waitFor } from "./support/harness";
import { openRawSocketIo, type RawWebSocket } from "./support/rawWebSocket";
import { serverSendQueue } from "./support/sendQueue";

// The world ticks of the snapshots among `texts`, in order.
function snapshotTicks(texts: string[]): number[] {
  return texts.flatMap((text) => {
    if (!text.startsWith('42["world:snapshot"')) return [];
    const [, snapshot] = JSON.parse(text.slice(2)) as [string, { world: { tick: number } }];
    return [snapshot.world.tick];
  });
}

// The ticks of the snapshots a raw connection has received so far, each read once.
function collectTicks(raw: RawWebSocket): () => number[] {
  const ticks: number[] = [];
  let read = 0;
  return () => {
    const texts = raw.texts();
    ticks.push(...snapshotTicks(texts.slice(read)));
    read = texts.length;
    return ticks;
  };
}

const largestStep = (ticks: number[]) => Math.max(...ticks.slice(1).map((tick, index) => tick - (ticks[index] ?? tick)));

// Until the kernel takes no more for the connection while its room goes on ticking: the server's
// own write to it is then waiting. Far more than a delayed acknowledgement holds back is queued.
async function writesWaiting(server: GameServer, raw: RawWebSocket): Promise<void> {
  const port = Number(new URL(server.origin).port);
  const queued = () => serverSendQueue(port, raw.localPort() ?? 0) ?? 0;
  await waitFor(async () => {
    const before = queued();
    await sleep(200);
    return before > 256 * 1024 && queued() === before ? true : undefined;
  }, 20_000);
}

// A server whose log the test reads, a room playing on it, and a raw connection hosting a room
// of its own, whose guests make each snapshot larger, so that the buffers on the way fill in seconds.
async function roomsOnServer(settings: GameServerOptions) {
  const lines: string[] = [];
  const server = await testServer({ tickMs: 1, refusalLogMs: 100, ...settings, log: (line) => lines.push(line) });
  const bystander = await registeredClient(server, "구경꾼");
  await bystander.client.ack("room:host", { version: 2, bounds });
  const device = await register(server, "안 읽음");
  const raw = await openRawSocketIo(server.origin, { version: 2, token: device.accessToken, health: true, idleSnapshots: true });
  raw.sendTogether([`420${JSON.stringify(["room:host", { version: 2, bounds }])}`]);
  const hosted = await waitFor(() => raw.texts().find((text) => text.startsWith("430")));
  const { visitId } = (JSON.parse(hosted.slice(3)) as [{ visitId: string }])[0];
  await post(server.origin, "/test/bots", { token: await inviteToken(server, device.accessToken), count: 5 });
  // The summary may name the bots' own cuts beside it: at the lower budgets some tests set, the
  // bots play past theirs.
  const cut = () => lines.find((line) => /[:,] 1 connections cut not reading what they were sent(,|$)/.test(line));
  return { server, bystander: bystander.client, device, raw, visitId, cut };
}

const ticksOf = (client: { snapshots: { world: { tick: number } }[] }) => client.snapshots.map((snapshot) => snapshot.world.tick);

describe("a connection that stops reading", () => {
  it("has its snapshots skipped while it does not read, and is cut after a while, as another room plays on", async () => {
    const { server, bystander, device, raw, cut } = await roomsOnServer({ writeStallMs: 2000 });
    // Both rooms step together, so the other's snapshots tell which tick this one has reached.
    const ticks = collectTicks(raw);
    await waitFor(() => ticks().at(-1));
    const lead = (ticksOf(bystander).at(-1) ?? 0) - (ticks().at(-1) ?? 0);
    raw.pause();
    await writesWaiting(server, raw);
    await sleep(300);
    const reached = (ticksOf(bystander).at(-1) ?? 0) - lead;
    raw.resume();
    await waitFor(() => ((ticks().at(-1) ?? 0) >= reached ? true : undefined), 10_000);

    // What it missed was not kept for it: past what the kernel held, it goes on from the newest.
    expect(largestStep(ticks())).toBeGreaterThan(1);

    raw.pause();
    await waitFor(cut, 20_000);
    expect(server.controls.disconnect(device.deviceId)).toBe(0);
    expect(ticksOf(bystander).length).toBeGreaterThan(100);
    expect(largestStep(ticksOf(bystander))).toBe(1);
  }, 60_000);

  const inputs = (visitId: string, from: number, count: number) =>
    Array.from({ length: count }, (_, index) => {
      const seq = from + index;
      return `42${seq}${JSON.stringify(["player:input", { visitId, seq, movement: { x: 1, y: 0 } }])}`;
    });
  const pings = (_: string, __: number, count: number) => Array.from({ length: count }, () => "");

  it.each([
    { answers: "acknowledgements", messages: inputs, opcode: undefined },
    // Answered by the WebSocket layer, below the packets.
    { answers: "pongs", messages: pings, opcode: 0x9 },
  ])("is cut once more $answers wait for it than a burst of its messages", async ({ messages, opcode }) => {
    const { server, bystander, raw, visitId, cut } = await roomsOnServer({ messagesPerSecond: 10, writeStallMs: 60_000 });
    raw.pause();
    await writesWaiting(server, raw);

    // Within its budget of messages, which a second refills: thirty answers may wait, not more.
    raw.sendTogether(messages(visitId, 1, 25), opcode);
    await sleep(1000);
    expect(cut()).toBeUndefined();
    raw.sendTogether(messages(visitId, 26, 10), opcode);

    await waitFor(cut);
    expect(largestStep(ticksOf(bystander))).toBe(1);
  }, 60_000);
});
