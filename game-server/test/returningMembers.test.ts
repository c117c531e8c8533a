import type { Socket } from "socket.io-client";
import { describe, expect, it } from "vitest";
import { createRoomClientOn } from "../../pages/net/roomClient";
import { openRoomSocket } from "../../pages/net/roomSocket";
import { errorMessages } from "../../pages/net/serverErrorCode";
import { halfOpenRelay } from "../../pages/net/testing/halfOpenRelay";
import { bodyGraceMs } from "../src/limits/plainConnections";
import type { GameServer, GameServerOptions } from "../src/server";
import { bounds, closeAfterTest, connect, type Client, hostAndGuest, inviteToken, opened, openSocket, register, registeredClient, sleep, stillTicking, testServer, waitFor } from "./support/harness";
import { beingAnswered, rawConnection } from "./support/rawHttp";
import { openRawWebSocket } from "./support/rawWebSocket";

const auth = (accessToken: string) => ({ version: 2, token: accessToken, health: true, idleSnapshots: true });

// How a connection attempt from `localAddress` ended: "connected" (left open), the server's
// refusal, or the reason it closed unanswered.
async function attempt(server: GameServer, accessToken: string, localAddress: string): Promise<string> {
  return opened(openSocket(server, auth(accessToken), { localAddress })).then(
    () => "connected",
    (error: Error) => error.message,
  );
}

// A device's room connection as the pages make it: their own socket, which tries three times
// 0.5–1.5 s apart, and their own room client, which resumes the visit on each. `transport` is
// handed to every attempt's WebSocket: the address it comes from, or the agent it goes through.
async function pagesMember(server: GameServer, accessToken: string, transport: object) {
  const socket = openRoomSocket(server.origin, () => accessToken);
  // Every attempt's WebSocket is made with the manager's options.
  Object.assign(socket.io.opts, transport);
  const statuses: string[] = [];
  const client = createRoomClientOn(socket, {
    onSnapshot: () => undefined,
    onFatal: (message) => statuses.push(`fatal: ${message}`),
    onStatus: (status) => statuses.push(status),
  });
  closeAfterTest({ close: () => client.dispose() });
  await client.connect();
  return { socket, client, statuses };
}

// A guest as the pages make it, from `localAddress`, in the room of `inviteFrom`.
async function pagesGuest(server: GameServer, inviteFrom: string, localAddress: string) {
  const device = await register(server, "손님");
  const { client, statuses } = await pagesMember(server, device.accessToken, { localAddress });
  await client.enter("visit:join", { version: 2, token: await inviteToken(server, inviteFrom) });
  return { device, statuses };
}

// Connections of `devices`, one after another, from `address`, opened until the address holds
// all it may: a device holds two at the most.
async function fillAddress(server: GameServer, devices: { accessToken: string }[], address: string): Promise<void> {
  for (let index = 0; (await attempt(server, devices[index % devices.length]?.accessToken ?? "", address)) === "connected"; index += 1);
}

// Takes each place freed again, for as long as the pages' attempts last.
async function keepTaking(take: () => Promise<unknown>): Promise<void> {
  const until = performance.now() + 4000;
  while (performance.now() < until) {
    await take();
    await sleep(20);
  }
}

// The server's clock in the cases of bodies coming slowly, which stands still but where a case
// moves it past the grace of the bodies held.
const slowBodies = (() => {
  let at = 0;
  return { now: () => at, pass: (milliseconds: number) => void (at += milliseconds) };
})();

type Case = {
  label: string;
  settings: GameServerOptions;
  // Does to the guest's address, or to the server, what the case's other clients do; it is given
  // the guest's address and, for what it must do again once the guest's connection is gone, returns that.
  before: (server: GameServer, address: string) => Promise<(() => Promise<void>) | void>;
};

const cases: Case[] = [
  {
    label: "another client on its address is cut twice for what it sent",
    settings: {},
    before: async (server, address) => {
      const flooder = await register(server, "홍수");
      for (let cut = 0; cut < 2; cut += 1) {
        const socket = openSocket(server, auth(flooder.accessToken), { localAddress: address });
        // A cut leaves the address nothing of its handshakes for a moment.
        await waitFor(() => opened(socket).then(() => true, () => undefined));
        socket.emit("nothing", "말".repeat(2000));
        await waitFor(() => (socket.connected ? undefined : true));
      }
      expect(await attempt(server, flooder.accessToken, address)).toBe("RATE_LIMITED");
    },
  },
  {
    label: "another client on its address floods REST past its answers of 429",
    settings: { restRequestsPerMinute: 5, restRefusalsPerMinute: 5 },
    before: async (server, address) => {
      const flood = rawConnection(server, "GET /v1/rooms/me HTTP/1.1\r\nHost: server\r\n\r\n".repeat(20), address);
      await flood.ended;
      const again = rawConnection(server, "GET /v1/rooms/me HTTP/1.1\r\nHost: server\r\n\r\n", address);
      await again.ended;
      expect(again.statuses()).toEqual([]);
    },
  },
  {
    label: "another client takes every realtime connection its address may hold, and each one freed again",
    settings: { connectionsPerAddress: 4 },
    before: async (server, address) => {
      const takers = [await register(server, "가득"), await register(server, "가득"), await register(server, "가득")];
      await fillAddress(server, takers, address);
      let next = 0;
      return () => keepTaking(() => attempt(server, takers[next++ % takers.length]?.accessToken ?? "", address));
    },
  },
  {
    label: "requests of other addresses whose bodies come at a snail's pace hold every plain HTTP connection",
    settings: { httpConnections: 20, requestTimeoutMs: 60_000, clock: slowBodies.now },
    before: async (server) => {
      for (let index = 0; index < 20; index += 1) await beingAnswered(server, `127.0.1.${index + 1}`);
      slowBodies.pass(bodyGraceMs);
    },
  },
  {
    label: "another client on its address holds requests whose bodies come at a snail's pace on every plain HTTP connection it may",
    settings: { httpConnectionsPerAddress: 4, requestTimeoutMs: 60_000, clock: slowBodies.now },
    before: async (server, address) => {
      for (let index = 0; index < 4; index += 1) await beingAnswered(server, address);
      slowBodies.pass(bodyGraceMs);
    },
  },
  {
    label: "half-sent requests of other addresses hold every plain HTTP connection",
    settings: { httpConnections: 20 },
    before: async (server) => {
      let opened = 0;
      const holdOne = () => rawConnection(server, "GET /v1/rooms/me HTTP/1.1\r\nHost: ser", `127.0.1.${(opened++ % 200) + 1}`).connected;
      for (let index = 0; index < 20; index += 1) await holdOne();
      return () => keepTaking(holdOne);
    },
  },
];

describe("a member coming back to the visit the server keeps for it", () => {
  it.each(cases)("gets in within the pages' three attempts when $label", async ({ settings, before }) => {
    const shared = "127.0.0.5";
    const server = await testServer(settings);
    const host = await registeredClient(server, "호스트");
    await host.client.ack("room:host", { version: 2, bounds });
    const guest = await pagesGuest(server, host.device.accessToken, shared);
    const again = await before(server, shared);

    // The guest's network drops; its address holds what the others left it.
    expect(server.controls.dropTransport(guest.device.deviceId)).toBe(1);
    await again?.();

    await waitFor(() => (guest.statuses.length === 2 ? true : undefined), 6000);
    expect(guest.statuses).toEqual(["reconnecting", "recovered"]);
    await stillTicking(host.client);
  });

  it("gets in past the server's capacity as often as its comebacks allow, holding two connections at the most, while a newcomer is refused", async () => {
    // Still, so that no comeback is earned back while the test runs.
    const now = Date.now();
    const server = await testServer({ realtimeConnections: 2, clock: () => now });
    const { host, guest, joined } = await hostAndGuest(server);
    const newcomer = await register(server, "셋");

    expect(await attempt(server, newcomer.accessToken, "127.0.0.1")).toBe("RATE_LIMITED");
    // Its old connection may still be half-open when it comes back.
    const back = await connect(server, guest.device.accessToken);
    const resumed = await back.ack("visit:resume", { version: 2, visitId: joined["visitId"], resumeToken: joined["resumeToken"] });
    expect(resumed["ok"]).toBe(true);
    await waitFor(() => (guest.client.socket.connected ? undefined : true));
    const further: Socket[] = [];
    const outcomes: string[] = [];
    for (let index = 0; index < 20; index += 1) {
      const socket = openSocket(server, auth(host.device.accessToken), { localAddress: `127.0.3.${index + 1}` });
      further.push(socket);
      outcomes.push(await opened(socket).then(() => "connected", (error: Error) => error.message));
    }
    expect(outcomes).toEqual([...Array<string>(12).fill("connected"), ...Array<string>(8).fill("RATE_LIMITED")]);
    // Each came in for the newest, the visit's own connection kept.
    await waitFor(() => (further.filter((socket) => socket.connected).length === 1 ? true : undefined));
    expect(further[11]?.connected).toBe(true);
    expect(await attempt(server, newcomer.accessToken, "127.0.0.6")).toBe("RATE_LIMITED");
    await stillTicking(host.client);
  });

  it.each([
    { label: "its address's realtime connections", settings: { connectionsPerAddress: 1 } },
    { label: "its address's handshakes", settings: { handshakesPerMinute: 1 } },
  ])("gets past $label, holding two connections at the most", async ({ settings }) => {
    const server = await testServer(settings);
    const host = await registeredClient(server, "호스트");
    await host.client.ack("room:host", { version: 2, bounds });
    const loner = await register(server, "혼자");

    expect(await attempt(server, loner.accessToken, "127.0.0.1")).not.toBe("connected");
    const sockets = [0, 1, 2].map(() => openSocket(server, auth(host.device.accessToken), { localAddress: "127.0.0.1" }));
    for (const socket of sockets) await opened(socket);

    await waitFor(() => (sockets.filter((socket) => socket.connected).length === 1 ? true : undefined));
    expect(sockets.map((socket) => socket.connected)).toEqual([false, false, true]);
    await stillTicking(host.client);
  });

  type Member = { server: GameServer; client: Client; deviceId: string; visitId: unknown };
  it.each([
    { label: "it leaves", end: ({ client, visitId }: Member) => client.ack("visit:leave", { visitId }) },
    { label: "it is kicked", end: async ({ server, deviceId }: Member) => server.controls.kick(deviceId, "KICKED") },
  ])("loses the connection let in past the limits when $label", async ({ end }) => {
    const server = await testServer({ connectionsPerAddress: 2 });
    const { device, client } = await registeredClient(server, "손님");
    const host = await registeredClient(server, "호스트");
    await host.client.ack("room:host", { version: 2, bounds });
    const joined = await client.ack("visit:join", { version: 2, token: await inviteToken(server, host.device.accessToken) });
    // The address holds all it may: this one is let in for the visit alone.
    const past = await connect(server, device.accessToken);

    await end({ server, client, deviceId: device.deviceId, visitId: joined["visitId"] });

    await waitFor(() => (past.socket.connected ? undefined : true));
    expect(await attempt(server, device.accessToken, "127.0.0.1")).not.toBe("connected");
  });
});

// A full server: the host and the guest hold both of its realtime connections, the guest's through
// a relay that leaves it half-open when it drops. Both are the pages' own clients.
async function fullServerWithGuest() {
  const server = await testServer({ realtimeConnections: 2 });
  const host = await registeredClient(server, "호스트");
  const hosted = await host.client.ack("room:host", { version: 2, bounds });
  const guestDevice = await register(server, "손님");
  const relay = await halfOpenRelay(server.origin);
  closeAfterTest(relay);
  const guest = await pagesMember(server, guestDevice.accessToken, { agent: relay.agent });
  await guest.client.enter("visit:join", { version: 2, token: await inviteToken(server, host.device.accessToken) });
  return { server, host, hosted, guestDevice, relay, guest };
}

type FullServer = Awaited<ReturnType<typeof fullServerWithGuest>>;

// The guest's network drops, its old connection left half-open, and it comes back past the full
// server to its visit.
async function guestComesBack({ relay, guest }: FullServer): Promise<void> {
  relay.cut();
  await waitFor(() => (guest.statuses.includes("recovered") ? true : undefined), 6000);
}

describe("a connection let in past the limits for its device's visit", () => {
  it.each([
    {
      label: "is answered when it enters another room, which a full server refuses it as a newcomer, and its device's visit goes on",
      run: async (full: FullServer) => {
        const second = await pagesMember(full.server, full.guestDevice.accessToken, {});
        await expect(second.client.enter("room:host", { version: 2, bounds })).rejects.toThrow(errorMessages.RATE_LIMITED);
        expect(full.server.controls.closeRoom(full.guestDevice.deviceId, "HOST_OFFLINE")).toBe(false);
        await full.guest.client.setProfile({ nickname: "아직" });
        expect(full.guest.statuses).toEqual([]);
      },
    },
    {
      label: "is answered when its visit is left, and then closed, so that a newcomer gets in",
      run: async (full: FullServer) => {
        await guestComesBack(full);
        await full.guest.client.leave();
        await waitFor(() => (full.guest.socket.connected ? undefined : true));
        const newcomer = await register(full.server, "셋");
        await waitFor(async () => ((await attempt(full.server, newcomer.accessToken, "127.0.0.1")) === "connected" ? true : undefined));
      },
    },
    {
      label: "is told why when its visit is ended by its host, without a comeback first",
      run: async (full: FullServer) => {
        await guestComesBack(full);
        const kicked = await full.host.client.ack("visit:kick", {
          visitId: full.hosted["visitId"],
          commandId: crypto.randomUUID(),
          targetPlayerId: full.guestDevice.deviceId,
        });
        expect(kicked["ok"]).toBe(true);
        await waitFor(() => (full.guest.statuses.length === 3 ? true : undefined));
        expect(full.guest.statuses).toEqual(["reconnecting", "recovered", `fatal: ${errorMessages.KICKED}`]);
      },
    },
  ])("$label", async ({ run }) => {
    const full = await fullServerWithGuest();
    await run(full);
    await stillTicking(full.host.client);
  });
});

describe("an address full of realtime connections", () => {
  it("holds no connection let in past it once the visit it came for has ended", async () => {
    const server = await testServer({ connectionsPerAddress: 2 });
    const host = await registeredClient(server, "호스트");
    await host.client.ack("room:host", { version: 2, bounds });
    const full = "127.0.0.8";
    for (const filler of [await register(server, "하나"), await register(server, "둘")]) {
      expect(await attempt(server, filler.accessToken, full)).toBe("connected");
    }
    const passers: string[] = [];

    for (let round = 0; round < 10; round += 1) {
      const device = await register(server, "지나가는");
      passers.push(device.deviceId);
      const normal = openSocket(server, auth(device.accessToken), { localAddress: "127.0.0.9" });
      await opened(normal);
      const joined = (await normal.timeout(5000).emitWithAck("visit:join", { version: 2, token: await inviteToken(server, host.device.accessToken) })) as { visitId: string };
      expect(await attempt(server, device.accessToken, full)).toBe("connected");
      await normal.timeout(5000).emitWithAck("visit:leave", { visitId: joined.visitId });
      normal.disconnect();
    }

    await waitFor(() => (passers.every((deviceId) => server.controls.connectionsOf(deviceId) === 0) ? true : undefined));
    expect(await attempt(server, (await register(server, "셋")).accessToken, full)).not.toBe("connected");
  });
});

const shutOutAddress = "127.0.0.7";

// A server whose `shutOutAddress` has had every answer of 429 it may get.
async function serverShuttingOut(settings: GameServerOptions = {}) {
  const server = await testServer({ restRequestsPerMinute: 5, restRefusalsPerMinute: 1, ...settings });
  await rawConnection(server, "GET /v1/rooms/me HTTP/1.1\r\nHost: server\r\n\r\n".repeat(10), shutOutAddress).ended;
  return server;
}

describe("a device coming back past its address's handshakes", () => {
  it("comes back as often as its own budget of comebacks allows, and again as it refills", async () => {
    let now = Date.now();
    const server = await testServer({ handshakesPerMinute: 1, clock: () => now });
    const host = await registeredClient(server, "호스트");
    await host.client.ack("room:host", { version: 2, bounds });
    // One connection at a time: each is closed before the next, though the server may learn of
    // it only after the next has come.
    const comebacks = async (tries: number) => {
      let connected = 0;
      for (let index = 0; index < tries; index += 1) {
        const socket = openSocket(server, auth(host.device.accessToken));
        const outcome = await opened(socket).then(() => "connected", (error: Error) => error.message);
        socket.disconnect();
        if (outcome === "connected") connected += 1;
      }
      return connected;
    };

    expect(await comebacks(60)).toBe(12);
    now += 5000;
    expect(await comebacks(20)).toBe(1);
  });
});

describe("a connection past its address's realtime connections", () => {
  it("is cut with the others not signed in in time when its handshake never comes", async () => {
    const server = await testServer({ connectionsPerAddress: 1, signInTimeoutMs: 300 });
    await registeredClient(server);
    const started = performance.now();

    const silent = await openRawWebSocket(server.origin);
    await silent.ended();

    expect(performance.now() - started).toBeLessThan(2000);
  });
});

describe("an address shut out for its REST requests", () => {
  it.each([
    { label: "a REST request", text: "GET /v1/rooms/me HTTP/1.1\r\nHost: server\r\n\r\n" },
    { label: "a plain request for the realtime path", text: "GET /socket.io/?EIO=4&transport=polling HTTP/1.1\r\nHost: server\r\n\r\n" },
    {
      label: "an upgrade with a request pipelined after it",
      text: "GET /socket.io/?EIO=4&transport=websocket HTTP/1.1\r\nHost: server\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\nGET /v1/rooms/me HTTP/1.1\r\n\r\n",
    },
  ])("has a new connection opening with $label closed unread", async ({ text }) => {
    const server = await serverShuttingOut();

    const again = rawConnection(server, text, shutOutAddress);
    await again.ended;

    expect(again.answer()).toBe("");
  });

  it("has a realtime connection of a device with no visit closed, and one with a visit let in", async () => {
    const server = await serverShuttingOut();
    const { host } = await hostAndGuest(server);
    const loner = await register(server, "혼자");

    expect(await attempt(server, loner.accessToken, shutOutAddress)).toBe("transport close");
    expect(await attempt(server, "no such token", shutOutAddress)).toBe("transport close");
    expect(await attempt(server, host.device.accessToken, shutOutAddress)).toBe("connected");
    expect(await attempt(server, loner.accessToken, shutOutAddress)).toBe("transport close");
  });

  it("has a connection that says nothing ended by the request deadline", async () => {
    const server = await serverShuttingOut({ requestTimeoutMs: 300 });
    const started = performance.now();

    const silent = rawConnection(server, "GET /socket.io/?EIO=4&transport=websocket HTTP/1.1\r\n", shutOutAddress);
    await silent.ended;

    expect(performance.now() - started).toBeLessThan(2000);
    await beingAnswered(server, "127.0.0.2");
  });
});
