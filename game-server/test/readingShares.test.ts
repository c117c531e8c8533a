import { describe, expect, it } from "vitest";
import { hostAndGuest, register, sleep, stillTicking, testServer, waitFor } from "./support/harness";
import { openRawSocketIo, type RawWebSocket } from "./support/rawWebSocket";

const ping = 0x9;
const flooders = 5;

const pongsOf = (floods: RawWebSocket[]) => floods.map((raw) => raw.pongs());
const allAnswered = (floods: RawWebSocket[], count: number) => (floods.every((raw) => raw.pongs() === count) ? true : undefined);

describe("connections that together send more than the server reads", () => {
  it("are held back in turn, not cut, while a player's messages and a room's ticks go on", async () => {
    // A clock the test moves: the shares refill only when told.
    let now = 0;
    const lines: string[] = [];
    const settings = { realtimeMessagesPerSecond: 100, messagesPerSecond: 100, refusalLogMs: 100 };
    const server = await testServer({ ...settings, clock: () => now, log: (line) => lines.push(line) });
    const { host, hosted } = await hostAndGuest(server);
    const floods = await Promise.all(
      Array.from({ length: flooders }, async () => {
        const device = await register(server, "홍수");
        return openRawSocketIo(server.origin, { version: 2, token: device.accessToken, health: true, idleSnapshots: true });
      }),
    );
    const pings = (count: number) => Array.from({ length: count }, () => "");

    // Inside each connection's burst, but far past the server's.
    for (const raw of floods) raw.sendTogether(pings(250), ping);
    await waitFor(() => allAnswered(floods, 250));
    // More than a burst of a connection, sent while the server holds it back: 20 s at 20 a second.
    for (const raw of floods) raw.sendTogether(pings(400), ping);
    await sleep(300);
    expect(pongsOf(floods)).toEqual(pongsOf(floods).map(() => 250));

    const visitId = String(hosted["visitId"]);
    await expect(host.client.ack("player:input", { visitId, seq: 1, movement: { x: 1, y: 0 } })).resolves.toEqual({ ok: true });
    await stillTicking(host.client);

    now += 20_000;
    await waitFor(() => allAnswered(floods, 650));
    await sleep(300);
    expect(lines.filter((line) => line.includes("cut"))).toEqual([]);
  });
});
