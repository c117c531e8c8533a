import type { Socket } from "socket.io-client";
import { describe, expect, it } from "vitest";
import type { GameServer } from "../src/server";
import { openRawSocketIo } from "./support/rawWebSocket";
import { connect, hostAndGuest, opened, openSocket, register, registeredClient, testServer, waitFor } from "./support/harness";

// Loopback holds all of 127.0.0.0/8: a second address on the same machine.
const otherAddress = "127.0.0.2";

// One connection attempt from `localAddress`; an accepted one stays open until the test ends it.
async function attempt(server: GameServer, accessToken: string, localAddress: string): Promise<{ socket: Socket; error?: Error }> {
  const socket = openSocket(server, { version: 2, token: accessToken, health: true, idleSnapshots: true }, { localAddress });
  return opened(socket).then(
    () => ({ socket }),
    (error: Error) => ({ socket, error }),
  );
}

describe("the realtime limits of one address", () => {
  it("refuses a flood of connections past the limit while a room keeps ticking", async () => {
    const limit = 10;
    const server = await testServer({ connectionsPerAddress: limit });
    const { host } = await hostAndGuest(server);
    // A device holds two connections at the most: the flood takes many.
    const flooders = await Promise.all(Array.from({ length: 5 * limit }, () => register(server, "홍수")));
    await waitFor(() => host.client.snapshots.at(-1));
    const before = host.client.snapshots.length;

    const attempts = await Promise.all(flooders.map((flooder) => attempt(server, flooder.accessToken, otherAddress)));
    const during = host.client.snapshots.length;

    expect(attempts.filter(({ error }) => error === undefined)).toHaveLength(limit);
    // The room's own address is not the flooder's: a newcomer still gets in.
    await registeredClient(server, "셋");
    await waitFor(() => (host.client.snapshots.length >= during + 10 ? true : undefined));
    const ticks = host.client.snapshots.slice(before).map((snapshot) => snapshot.world.tick);
    expect(ticks).toEqual(ticks.map((_, index) => (ticks[0] ?? 0) + index));

    for (const { socket } of attempts) socket.disconnect();
    // The server counts a connection until its TCP connection closes, which may come a little
    // after the client has let go: the flooder gets in again once they are gone.
    const deadline = Date.now() + 3000;
    const flooder = flooders[0]?.accessToken ?? "";
    let again = await attempt(server, flooder, otherAddress);
    while (again.error !== undefined && Date.now() < deadline) again = await attempt(server, flooder, otherAddress);
    expect(again.error).toBeUndefined();
  });

  it("refuses handshakes past the budget of a minute with RATE_LIMITED, and takes them again as it refills", async () => {
    let now = Date.now();
    const server = await testServer({ handshakesPerMinute: 3, clock: () => now });
    const device = await register(server);
    const outcomes: string[] = [];
    const tryOnce = async () => {
      const { socket, error } = await attempt(server, device.accessToken, "127.0.0.1");
      outcomes.push(error?.message ?? "connected");
      socket.disconnect();
    };

    for (let index = 0; index < 4; index += 1) await tryOnce();
    now += 20_000;
    await tryOnce();

    expect(outcomes).toEqual(["connected", "connected", "connected", "RATE_LIMITED", "connected"]);
  });

  it("ends a connection that opens a second socket on itself", async () => {
    const server = await testServer();
    const device = await register(server);
    const auth = { version: 2, token: device.accessToken, health: true, idleSnapshots: true };
    const raw = await openRawSocketIo(server.origin, auth);

    raw.sendTogether(Array.from({ length: 4 }, () => `40${JSON.stringify(auth)}`));

    await waitFor(() => (raw.closing() ? true : undefined));
    raw.close();
    expect(server.controls.disconnect(device.deviceId)).toBe(0);
    expect((await connect(server, device.accessToken)).socket.connected).toBe(true);
  });
});
