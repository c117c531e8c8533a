import type { Socket } from "socket.io-client";
import { describe, expect, it } from "vitest";
import type { GameServer } from "../src/server";
import { openRawSocketIo } from "./support/rawWebSocket";
import { closeAfterTest, connect, hostAndGuest, opened, openSocket, register, registeredClient, testServer, waitFor } from "./support/harness";
import { upgradedSocket } from "./support/webSocketFrames";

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

// Upgrades from `address` that never sign in, each opened again as soon as the server cuts it,
// until the test ends; `opened` counts the upgrades answered, `cuts` those the server ended.
function unsignedHolders(server: GameServer, address: string, count: number) {
  const state = { opened: 0, cuts: 0, stopped: false };
  const hold = async (): Promise<void> => {
    while (!state.stopped) {
      const { socket } = await upgradedSocket(server.origin, "/socket.io/?EIO=4&transport=websocket", address);
      closeAfterTest({ close: () => socket.destroy() });
      state.opened += 1;
      socket.resume();
      await new Promise((closed) => socket.once("close", closed));
      state.cuts += 1;
    }
  };
  for (let index = 0; index < count; index += 1) void hold().catch(() => undefined);
  closeAfterTest({ close: () => void (state.stopped = true) });
  return state;
}

type Holders = ReturnType<typeof unsignedHolders>;

describe("connections that never sign in, from a few addresses", () => {
  it.each([
    {
      label: "held open",
      signInTimeoutMs: 60_000,
      held: (holder: Holders) => holder.opened >= 12,
      fromHolder: undefined,
    },
    {
      label: "each opened again as it is cut, which costs its address its handshakes",
      signInTimeoutMs: 300,
      held: (holder: Holders) => holder.cuts >= 12,
      fromHolder: "RATE_LIMITED",
    },
  ])("keep no newcomer out when $label", async ({ signInTimeoutMs, held, fromHolder }) => {
    // Still, so that what a cut costs an address is not earned back while the test runs.
    const now = Date.now();
    const server = await testServer({ realtimeConnections: 60, connectionsPerAddress: 12, signInTimeoutMs, clock: () => now });
    const { host } = await hostAndGuest(server);
    const holders = [1, 2, 3, 4, 5].map((index) => unsignedHolders(server, `127.0.4.${index}`, 12));
    await waitFor(() => (holders.every(held) ? true : undefined), 5000);

    const newcomer = await register(server, "셋");
    expect((await attempt(server, newcomer.accessToken, "127.0.0.1")).error).toBeUndefined();
    const beside = await register(server, "옆");
    expect((await attempt(server, beside.accessToken, "127.0.4.1")).error?.message).toBe(fromHolder);
    await waitFor(() => host.client.snapshots.at(-1));
  });
});

describe("an upgrade naming a live session", () => {
  it("is refused before it is upgraded, as it would skip the admission", async () => {
    const server = await testServer();
    const { host } = await hostAndGuest(server);
    const sid = host.client.socket.io.engine.id;

    await expect(upgradedSocket(server.origin, `/socket.io/?EIO=4&transport=websocket&sid=${sid}`)).rejects.toThrow("The upgrade was refused");
    await waitFor(() => host.client.snapshots.at(-1));
  });
});
