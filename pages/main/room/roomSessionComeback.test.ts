import { connect } from "node:net";
import type { Socket } from "socket.io-client";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import type { DeviceCredential } from "../../net/deviceRecords";
import { fetchFrom } from "../../net/fetchFrom";
import { createRequestJson } from "../../net/requestJson";
import { createRestClient } from "../../net/restClient";
import { errorMessages } from "../../net/serverErrorCode";
import { startGameServerProcess, type GameServerProcess } from "../../net/testing/gameServerProcess";
import { probeRoomClient, waitFor, type RoomClientProbe } from "../../net/testing/roomClientProbe";
import type { RoomPhase } from "./roomSession";
import { harness } from "./testing/roomSessionHarness";

// An hour in a room, and a minute more: the access tokens the server hands out live an hour.
const pastTokenLifetimeMs = 61 * 60 * 1000;

let server: GameServerProcess;
const cleanups: (() => void)[] = [];

// An address's REST budget is small enough for a test to spend, and spent past one answer of 429
// the address is shut out.
beforeAll(async () => {
  server = await startGameServerProcess(undefined, {
    environment: { PEBBLEWICK_SERVER_REST_PER_MINUTE: "30", PEBBLEWICK_SERVER_REST_REFUSALS_PER_MINUTE: "1" },
  });
}, 60_000);
afterAll(() => server.stop());
afterEach(() => {
  for (const cleanup of cleanups.splice(0)) cleanup();
});

// The program's credential store, in memory.
function storedCredentials() {
  const stored = new Map<string, DeviceCredential>();
  return {
    readCredential: (origin: string) => Promise.resolve(stored.get(origin)),
    checkCredentialMap: () => Promise.resolve(),
    writeCredential: (origin: string, credential: DeviceCredential) => {
      stored.set(origin, credential);
      return Promise.resolve();
    },
  };
}

// The page on a machine of its own: its REST requests and its room connections leave from
// `address`, and the test may reach each room socket it opens.
function pageAt(address: string) {
  const run = harness(server, { rest: createRestClient(createRequestJson(server.origin, fetchFrom(address))), ...storedCredentials() });
  const sockets: Socket[] = [];
  run.onSocket((socket) => {
    Object.assign(socket.io.opts, { localAddress: address });
    sockets.push(socket);
  });
  run.session.mount();
  cleanups.push(() => run.session.unmount());
  return { ...run, sockets };
}

type Page = ReturnType<typeof pageAt>;

const phaseIs = (run: Page, phase: RoomPhase) => () => (run.phase() === phase ? true : undefined);
const published = (run: Page, mode: string) => () => run.published.find((record) => record.mode === mode);

// Another player hosting their own room, and a link to visit it.
async function friendHosting(): Promise<{ probe: RoomClientProbe; link: string }> {
  const probe = await probeRoomClient(server, "친구");
  cleanups.push(() => probe.client.dispose());
  await probe.client.enter("room:host", { version: 2, bounds: { width: 1280, height: 720 } });
  return { probe, link: `${server.origin}/join/${await server.inviteToken(probe.accessToken)}` };
}

// The server's clock and the page's go past the expiry of the session the page holds.
async function pastExpiry(run: Page) {
  const held = run.session.getState().session;
  await server.hook("clock", { aheadMs: pastTokenLifetimeMs });
  run.clock.nowMs = (held?.expiresAt ?? 0) + 60_000;
  return { deviceId: held?.deviceId ?? "", accessToken: held?.accessToken };
}

// The server ends a connection that asks more than this many requests before their answers.
const mostPipelined = 16;

// REST requests from `address`, pipelined on connections of their own a batch at a time, and what
// came back before each closed.
async function requestsFrom(address: string, count: number): Promise<string> {
  let answers = "";
  for (let sent = 0; sent < count; sent += mostPipelined) {
    answers += await pipelinedFrom(address, Math.min(mostPipelined, count - sent));
  }
  return answers;
}

// The last request asks the server to close the connection once it has answered.
function pipelinedFrom(address: string, count: number): Promise<string> {
  const { hostname, port } = new URL(server.origin);
  const socket = connect({ host: hostname, port: Number(port), localAddress: address });
  let answer = "";
  socket.setEncoding("latin1");
  socket.on("data", (chunk: string) => (answer += chunk));
  socket.on("error", () => undefined);
  const request = (close: boolean) => `GET /v1/rooms/me HTTP/1.1\r\nHost: server\r\n${close ? "Connection: close\r\n" : ""}\r\n`;
  socket.write(request(false).repeat(count - 1) + request(true));
  return new Promise((done) => socket.once("close", () => done(answer)));
}

type Case = { when: string; address: string; meanwhile: (address: string) => Promise<void> };

const cases: Case[] = [
  { when: "with its address quiet", address: "127.0.0.21", meanwhile: () => Promise.resolve() },
  {
    when: "while another client on its address has spent the address's REST budget",
    address: "127.0.0.22",
    meanwhile: async (address) => {
      await requestsFrom(address, 40);
      expect(await requestsFrom(address, 1)).toBe("");
    },
  },
];

describe("a member an hour into its room", () => {
  it.each(cases)("comes back to its visit after a drop past its token's expiry $when, opening no session", async ({ address, meanwhile }) => {
    const run = pageAt(address);
    const { link } = await friendHosting();
    await run.session.join(link, {});
    await waitFor(published(run, "guest"));
    const held = await pastExpiry(run);
    await meanwhile(address);

    await server.hook("drop-transport", { deviceId: held.deviceId });

    await waitFor(published(run, "recovering"));
    await waitFor(phaseIs(run, "guest"));
    expect(run.counts).toMatchObject({ register: 1, open: 0, clients: 1 });
    expect(run.offered).toEqual([held.accessToken, held.accessToken]);
  });

  it("comes back to the room it hosts, renews its session to make a link, and hosts on it anew", async () => {
    const run = pageAt("127.0.0.23");
    await run.session.connect({ nickname: "하나", edited: false });
    await waitFor(published(run, "host"));
    const held = await pastExpiry(run);
    await server.hook("drop-transport", { deviceId: held.deviceId });
    await waitFor(published(run, "recovering"));
    await waitFor(phaseIs(run, "host"));
    expect(run.counts).toMatchObject({ register: 1, open: 0 });

    const made = await run.session.invite();
    await run.session.returning();

    expect(run.counts).toMatchObject({ open: 1, clients: 2 });
    expect(run.phase()).toBe("host");
    const visitor = await probeRoomClient(server, "손님");
    cleanups.push(() => visitor.client.dispose());
    const token = made.link.slice(made.link.lastIndexOf("/") + 1);
    await expect(visitor.client.enter("visit:join", { version: 2, token })).resolves.toMatchObject({ role: "guest" });
  });

  it("ends its visit with the lost connection's text when the room closed while its network was down", async () => {
    const run = pageAt("127.0.0.24");
    const friend = await friendHosting();
    await run.session.join(friend.link, {});
    await waitFor(published(run, "guest"));
    const held = await pastExpiry(run);
    const socket = run.sockets[0];
    // The network stays down until the test brings it back.
    socket?.io.reconnection(false);
    await server.hook("drop-transport", { deviceId: held.deviceId });
    await waitFor(phaseIs(run, "reconnecting"));
    await friend.probe.client.leave();

    socket?.io.reconnection(true);
    socket?.connect();

    await waitFor(phaseIs(run, "error"));
    expect(run.session.getState().view).toEqual({ phase: "error", error: errorMessages.CONNECTION_LOST, members: [] });
    expect(run.counts.open).toBe(0);
  });
});
