import type { Socket } from "socket.io-client";
import { describe, expect, it } from "vitest";
import type { GameServer } from "../src/server";
import {
  bounds,
  connect,
  hostAndGuest,
  inviteToken,
  opened,
  openSocket,
  post,
  register,
  registeredClient,
  testServer,
  waitFor,
} from "./support/harness";
import { rawConnection } from "./support/rawHttp";

// A WebSocket upgrade of the realtime path, for a client of the transport's revision `revision`.
const upgradeRequest = (revision: number) =>
  `GET /socket.io/?EIO=${revision}&transport=websocket HTTP/1.1\r\nHost: server\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n` +
  "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";

describe("the handshake", () => {
  it.each([
    { label: "an unknown token", auth: { version: 2, token: "x".repeat(43) }, code: "UNAUTHORIZED" },
    { label: "no token", auth: { version: 2 }, code: "UNAUTHORIZED" },
    { label: "an older version", auth: { version: 1, token: "valid" }, code: "INCOMPATIBLE_VERSION" },
    { label: "an expired token", auth: { version: 2, token: "expired" }, code: "UNAUTHORIZED" },
  ])("refuses $label with $code and the client does not retry", async ({ label, auth, code }) => {
    let now = Date.now();
    const server = await testServer({ clock: () => now });
    const device = await register(server);
    const token = auth.token === "valid" || auth.token === "expired" ? device.accessToken : auth.token;
    if (label === "an expired token") now += 61 * 60 * 1000;
    const socket = openSocket(server, { ...auth, token });

    const error = await new Promise<Error>((resolve) => {
      socket.once("connect_error", resolve);
      socket.connect();
    });

    expect(error.message).toBe(code);
    expect(socket.active).toBe(false);
  });

  it("refuses a connection from a page of another origin, and counts it in the log", async () => {
    const lines: string[] = [];
    const server = await testServer({ refusalLogMs: 50, log: (line) => lines.push(line) });
    const device = await register(server);
    const { io } = await import("socket.io-client");
    const socket = io(server.origin, {
      transports: ["websocket"],
      reconnection: false,
      auth: { version: 2, token: device.accessToken },
      extraHeaders: { Origin: "https://elsewhere.example" },
    });
    const error = await new Promise<Error>((resolve) => socket.once("connect_error", resolve));
    socket.disconnect();
    expect(error).toBeInstanceOf(Error);
    await waitFor(() => lines.find((line) => line.endsWith("1 upgrades refused for their origin")));
  });

  it.each([
    {
      label: "an upgrade of the transport's third revision",
      head: upgradeRequest(3),
      status: "400 Bad Request",
    },
    { label: "a CONNECT", head: "CONNECT example.com:443 HTTP/1.1\r\nHost: example.com:443\r\n\r\n", status: "405 Method Not Allowed" },
  ])("answers $label in plain HTTP and closes", async ({ head, status }) => {
    const server = await testServer();
    const connection = rawConnection(server, head);
    await connection.ended;
    expect(connection.answer()).toMatch(new RegExp(`^HTTP/1\\.1 ${status}\r\n`));
    expect(connection.answer()).not.toContain("101");
  });
});

describe("upgrades asked at once", () => {
  it("are each made at its turn of the work spread over the loop, not as they come", async () => {
    const held: (() => void)[] = [];
    const runHeld = () => held.splice(0).forEach((job) => job());
    const server = await testServer({ spread: { add: (job) => held.push(job), finish: runHeld } });
    const connection = rawConnection(server, upgradeRequest(4));

    await waitFor(() => (held.length > 0 ? true : undefined));
    expect(connection.answer()).toBe("");
    runHeld();
    await waitFor(() => (connection.statuses().includes(101) ? true : undefined));
  });
});

describe("a dropped connection", () => {
  it("resumes the visit after a transport drop, with the same ids and a new resume token", async () => {
    const server = await testServer();
    const host = await registeredClient(server, "호스트");
    const guestDevice = await register(server, "손님");
    const guest = await connect(server, guestDevice.accessToken, true);
    await host.client.ack("room:host", { version: 2, bounds });
    const invite = await fetch(`${server.origin}/v1/rooms/me/invites`, {
      method: "POST",
      headers: { Authorization: `Bearer ${host.device.accessToken}` },
    });
    const token = ((await invite.json()) as { link: string }).link.split("/join/")[1];
    const joined = await guest.ack("visit:join", { version: 2, token });
    const reasons: string[] = [];
    guest.socket.on("disconnect", (reason) => reasons.push(reason));
    const reconnected = new Promise<void>((resolve) => guest.socket.io.once("reconnect", () => resolve()));

    expect((await post(server.origin, "/test/drop-transport", { deviceId: guestDevice.deviceId })).status).toBe(200);
    await reconnected;
    const resumed = await guest.ack("visit:resume", {
      version: 2,
      visitId: joined.visitId,
      resumeToken: joined.resumeToken,
    });

    expect(reasons).toEqual(["transport close"]);
    expect(resumed).toMatchObject({
      ok: true,
      visitId: joined.visitId,
      worldId: joined.worldId,
      roomId: joined.roomId,
      playerId: guestDevice.deviceId,
      role: "guest",
    });
    expect(resumed.resumeToken).not.toBe(joined.resumeToken);
    expect(guest.closed).toEqual([]);
  });

  it("ends the connection from the server side, so the client does not reconnect", async () => {
    const server = await testServer();
    const device = await register(server);
    const client = await connect(server, device.accessToken, true);
    const reason = new Promise<string>((resolve) => client.socket.once("disconnect", resolve));

    expect((await post(server.origin, "/test/disconnect", { deviceId: device.deviceId })).status).toBe(200);

    expect(await reason).toBe("io server disconnect");
    expect(client.socket.active).toBe(false);
  });

  it.each([
    { label: "a wrong resume token", kick: false, token: "B".repeat(43), code: "SESSION_ENDED" },
    { label: "a visit that was kicked", kick: true, token: undefined, code: "KICKED" },
  ])("refuses a resume with $label", async ({ kick, token, code }) => {
    const server = await testServer();
    const { guest, joined } = await hostAndGuest(server);
    if (kick) {
      expect((await post(server.origin, "/test/kick", { deviceId: guest.device.deviceId })).status).toBe(200);
      await waitFor(() => guest.client.closed[0]);
    }
    const again = await connect(server, guest.device.accessToken);

    const answer = await again.ack("visit:resume", {
      version: 2,
      visitId: joined.visitId,
      resumeToken: token ?? joined.resumeToken,
    });

    expect(answer).toEqual({ ok: false, code });
  });
});

describe("event answers", () => {
  it("answers RATE_LIMITED to a flood of inputs", async () => {
    // A clock that stands still: a loaded machine that reads the flood slowly refills nothing.
    const server = await testServer({ clock: () => 0 });
    const { guest, joined } = await hostAndGuest(server);
    const answers = await Promise.all(
      Array.from({ length: 60 }, (_, index) =>
        guest.client.ack("player:input", { visitId: joined.visitId, seq: index + 1, movement: { x: 1, y: 0 } }),
      ),
    );
    const codes = new Set(answers.map((answer) => answer.code ?? "ok"));
    expect(codes).toEqual(new Set(["ok", "RATE_LIMITED"]));
  });

  it.each([
    { label: "an unknown key", payload: { seq: 1, movement: { x: 1, y: 0 }, extra: 1 }, code: "INVALID_INPUT" },
    { label: "a diagonal of two", payload: { seq: 1, movement: { x: 2, y: 0 } }, code: "INVALID_INPUT" },
    { label: "a zero sequence", payload: { seq: 0, movement: { x: 1, y: 0 } }, code: "INVALID_INPUT" },
    { label: "another visit's id", payload: { seq: 1, movement: { x: 1, y: 0 }, visitId: "other" }, code: "SESSION_ENDED" },
  ])("refuses an input with $label", async ({ payload, code }) => {
    const server = await testServer();
    const { guest, hosted, joined } = await hostAndGuest(server);
    const visitId = payload.visitId === "other" ? hosted.visitId : joined.visitId;
    expect(await guest.client.ack("player:input", { ...payload, visitId })).toEqual({ ok: false, code });
  });

  it("answers an event it does not know with INVALID_INPUT", async () => {
    const server = await testServer();
    const { guest } = await hostAndGuest(server);
    expect(await guest.client.ack("room:open", { version: 2 })).toEqual({ ok: false, code: "INVALID_INPUT" });
  });

  it("answers with an injected code, and not at all when silenced", async () => {
    const server = await testServer();
    const { guest, joined } = await hostAndGuest(server);
    const input = { visitId: joined.visitId, seq: 1, movement: { x: 0, y: 1 } };

    expect((await post(server.origin, "/test/faults/ack", { event: "player:input", answer: "ROOM_UNAVAILABLE" })).status).toBe(200);
    expect(await guest.client.ack("player:input", input)).toEqual({ ok: false, code: "ROOM_UNAVAILABLE" });
    expect((await post(server.origin, "/test/faults/ack", { event: "player:input", answer: "silence" })).status).toBe(200);
    await expect(guest.client.socket.timeout(300).emitWithAck("player:input", input)).rejects.toThrow();
    expect(await guest.client.ack("player:input", input)).toEqual({ ok: true });
  });
});

type Noting = { socket: Socket; noted: string[]; enter: (event: string, payload: unknown) => Promise<Record<string, unknown>> };

// A connection that notes, in their order of arrival, the features and the answers to enter
// events, from before its handshake on.
async function notingClient(server: GameServer, accessToken: string, reconnection = false): Promise<Noting> {
  const socket = openSocket(server, { version: 2, token: accessToken, health: true, idleSnapshots: true }, { reconnection });
  const noted: string[] = [];
  socket.on("server:features", (payload: unknown) => noted.push(`features ${JSON.stringify(payload)}`));
  const enter = (event: string, payload: unknown) =>
    new Promise<Record<string, unknown>>((resolve, reject) => {
      socket.timeout(5000).emit(event, payload, (error: Error | null, answer: Record<string, unknown>) => {
        if (error !== null) {
          reject(error);
          return;
        }
        noted.push(`${event} ${answer["ok"] === true ? "accepted" : "refused"}`);
        resolve(answer);
      });
    });
  await opened(socket);
  return { socket, noted, enter };
}

const features = 'features {"workDrag":true}';

describe("the server's features", () => {
  it.each([
    {
      label: "a hosting",
      expected: ["room:host accepted", features],
      run: async (server: GameServer) => {
        const client = await notingClient(server, (await register(server)).accessToken);
        await client.enter("room:host", { version: 2, bounds });
        return client;
      },
    },
    {
      label: "a refused and then an accepted visit",
      expected: ["visit:join refused", "visit:join accepted", features],
      run: async (server: GameServer) => {
        const host = await registeredClient(server, "호스트");
        await host.client.ack("room:host", { version: 2, bounds });
        const client = await notingClient(server, (await register(server, "손님")).accessToken);
        await client.enter("visit:join", { version: 2, token: "A".repeat(43) });
        await client.enter("visit:join", { version: 2, token: await inviteToken(server, host.device.accessToken) });
        return client;
      },
    },
    {
      label: "a resumed visit after its connection dropped",
      expected: ["visit:resume accepted", features],
      run: async (server: GameServer) => {
        const host = await registeredClient(server, "호스트");
        await host.client.ack("room:host", { version: 2, bounds });
        const guest = await register(server, "손님");
        const client = await notingClient(server, guest.accessToken, true);
        const joined = await client.enter("visit:join", { version: 2, token: await inviteToken(server, host.device.accessToken) });
        await waitFor(() => (client.noted.includes(features) ? true : undefined));
        client.noted.length = 0;
        const reconnected = new Promise<void>((resolve) => client.socket.io.once("reconnect", () => resolve()));
        expect((await post(server.origin, "/test/drop-transport", { deviceId: guest.deviceId })).status).toBe(200);
        await reconnected;
        await client.enter("visit:resume", { version: 2, visitId: joined["visitId"], resumeToken: joined["resumeToken"] });
        return client;
      },
    },
  ])("are sent after $label is answered, not on connecting", async ({ run, expected }) => {
    const server = await testServer();

    const client = await run(server);

    await waitFor(() => (client.noted.includes(features) ? true : undefined));
    expect(client.noted).toEqual(expected);
  });
});
