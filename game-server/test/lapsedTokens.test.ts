import { describe, expect, it } from "vitest";
import type { GameServer } from "../src/server";
import { bounds, connect, hostAndGuest, inviteToken, opened, openSocket, post, register, testServer, type Registration } from "./support/harness";

const lifetimeMs = 150_000;

// A host and a guest in its room, and a device with no visit, on a server whose clock has then
// gone past their tokens' expiry.
async function visitPastItsTokens() {
  let now = Date.now();
  const server = await testServer({ accessTokenLifetimeMs: lifetimeMs, clock: () => now });
  const room = await hostAndGuest(server);
  const loner = await register(server, "혼자");
  now += lifetimeMs;
  return { server, loner, ...room };
}

type Room = Awaited<ReturnType<typeof visitPastItsTokens>>;

// The server's refusal of a connection signing in with `accessToken`, or "connected".
async function signingIn(server: GameServer, accessToken: string): Promise<string> {
  const socket = openSocket(server, { version: 2, token: accessToken, health: true, idleSnapshots: true });
  return opened(socket).then(
    () => "connected",
    (error: Error) => error.message,
  );
}

async function renewed(server: GameServer, device: Registration): Promise<string> {
  const { json } = await post(server.origin, "/v1/devices/session", { deviceId: device.deviceId, secret: device.secret });
  return String(json["accessToken"]);
}

// A host with its room open, made after the clock went on, and a link to visit it.
async function otherRoom(server: GameServer): Promise<string> {
  const other = await register(server, "다른 방");
  const host = await connect(server, other.accessToken);
  await host.ack("room:host", { version: 2, bounds });
  return inviteToken(server, other.accessToken);
}

// The guest comes back with its lapsed token, then leaves its visit.
async function comeBackAndLeave(room: Room): Promise<void> {
  const { visitId, resumeToken } = room.joined;
  const back = await connect(room.server, room.guest.device.accessToken);
  expect((await back.ack("visit:resume", { version: 2, visitId, resumeToken }))["ok"]).toBe(true);
  await back.ack("visit:leave", { visitId });
}

describe("a token that lapsed while its device keeps a visit", () => {
  it("is refused by a REST request", async () => {
    const { server, host } = await visitPastItsTokens();

    const answer = await fetch(`${server.origin}/v1/rooms/me`, { headers: { Authorization: `Bearer ${host.device.accessToken}` } });

    expect(answer.status).toBe(401);
  });

  it("signs a connection in that comes back to the visit and acts in it", async () => {
    const { server, guest, joined } = await visitPastItsTokens();

    const back = await connect(server, guest.device.accessToken);
    const resumed = await back.ack("visit:resume", { version: 2, visitId: joined["visitId"], resumeToken: joined["resumeToken"] });

    expect(resumed).toMatchObject({ ok: true, visitId: joined["visitId"] });
    expect(await back.ack("player:profile", { visitId: joined["visitId"], skin: "mint" })).toEqual({ ok: true });
    expect(await back.ack("visit:leave", { visitId: joined["visitId"] })).toEqual({ ok: true });
  });

  it.each([
    { event: "room:host", payload: () => Promise.resolve({ version: 2, bounds }) },
    { event: "visit:join", payload: async (server: GameServer) => ({ version: 2, token: await otherRoom(server) }) },
  ])("signs a connection in that may not enter a room with $event", async ({ event, payload }) => {
    const { server, guest } = await visitPastItsTokens();
    const back = await connect(server, guest.device.accessToken);

    expect(await back.ack(event, await payload(server))).toEqual({ ok: false, code: "UNAUTHORIZED" });
  });
});

describe("a token that lapsed is refused at the handshake", () => {
  it.each([
    { label: "of a device that has no visit", device: (room: Room) => room.loner, before: () => Promise.resolve() },
    { label: "once its device's visit has ended", device: (room: Room) => room.guest.device, before: comeBackAndLeave },
    {
      label: "once its device's visit has ended, though the device has entered another since",
      device: (room: Room) => room.guest.device,
      before: async (room: Room) => {
        await comeBackAndLeave(room);
        const live = await connect(room.server, await renewed(room.server, room.guest.device));
        const joined = await live.ack("visit:join", { version: 2, token: await otherRoom(room.server) });
        expect(joined["ok"]).toBe(true);
      },
    },
  ])("$label", async ({ device, before }) => {
    const room = await visitPastItsTokens();
    await before(room);

    expect(await signingIn(room.server, device(room).accessToken)).toBe("UNAUTHORIZED");
  });
});
