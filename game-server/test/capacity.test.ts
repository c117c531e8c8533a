import type { Socket } from "socket.io-client";
import { describe, expect, it } from "vitest";
import type { GameServer } from "../src/server";
import { bounds, connect, hostAndGuest, opened, openSocket, register, registeredClient, stillTicking, testServer, waitFor } from "./support/harness";
import { beingAnswered, rawConnection } from "./support/rawHttp";

// What the server said of a connection it refused; an accepted one is closed again.
async function refusalOf(server: GameServer, accessToken: string): Promise<string | undefined> {
  const socket = openSocket(server, { version: 2, token: accessToken, health: true, idleSnapshots: true });
  return opened(socket).then(
    () => void socket.disconnect(),
    (error: Error) => error.message,
  );
}

describe("the server at its capacity", () => {
  it("refuses a new realtime connection with RATE_LIMITED, but lets a member back into its room", async () => {
    const server = await testServer({ realtimeConnections: 3 });
    const { host, guest, joined } = await hostAndGuest(server);
    await registeredClient(server, "셋");
    const newcomers = [await register(server, "넷"), await register(server, "다섯")];

    expect(await refusalOf(server, newcomers[0]?.accessToken ?? "")).toBe("RATE_LIMITED");
    // The guest's connection is lost and a newcomer takes its place before the guest comes back.
    expect(server.controls.dropTransport(guest.device.deviceId)).toBe(1);
    await waitFor(async () => (await connect(server, newcomers[0]?.accessToken ?? "").catch(() => undefined)));
    expect(await refusalOf(server, newcomers[1]?.accessToken ?? "")).toBe("RATE_LIMITED");
    const back = await connect(server, guest.device.accessToken);
    const resumed = await back.ack("visit:resume", { version: 2, visitId: joined["visitId"], resumeToken: joined["resumeToken"] });

    expect(resumed["ok"]).toBe(true);
    await stillTicking(host.client);
  });

  it("answers a new HTTP connection 503 with a time to come back, and closes it, while every one held is being answered", async () => {
    // A clock that stands still: the bodies held are never late.
    const server = await testServer({ httpConnections: 2, clock: () => 0 });
    const held = [await beingAnswered(server), await beingAnswered(server)];

    const turnedAway = rawConnection(server, "");
    await turnedAway.ended;

    expect(turnedAway.answer()).toMatch(/^HTTP\/1\.1 503 Service Unavailable\r\nRetry-After: \d+\r\n/);
    held[0]?.close();
    await waitFor(async () => ((await register(server).catch(() => undefined)) === undefined ? undefined : true));
  });

  it("answers REST requests past its capacity from every address 503 with a time to come back", async () => {
    const server = await testServer({ restRequestsPerSecond: 3, clock: () => 0 });
    const statuses: (number | string | null)[] = [];
    for (let index = 0; index < 4; index += 1) {
      const answer = await fetch(`${server.origin}/v1/rooms/me`, { headers: { Connection: "close" } });
      statuses.push(answer.status, answer.headers.get("retry-after"));
    }
    expect(statuses).toEqual([401, null, 401, null, 401, null, 503, "10"]);
  });

  it("refuses a room past its capacity of rooms, and the rooms open keep ticking", async () => {
    const server = await testServer({ rooms: 1 });
    const first = await registeredClient(server, "하나");
    const second = await registeredClient(server, "둘");
    await first.client.ack("room:host", { version: 2, bounds });

    expect(await second.client.ack("room:host", { version: 2, bounds })).toEqual({ ok: false, code: "RATE_LIMITED" });
    await stillTicking(first.client);
    // The owner coming back on a new connection takes its own room, full as the server is.
    const again = await connect(server, first.device.accessToken);
    expect((await again.ack("room:host", { version: 2, bounds }))["ok"]).toBe(true);
  });
});

describe("what one address or one device may take of the server", () => {
  it("opens an address no more rooms than its share, while hosts of other addresses open theirs", async () => {
    const server = await testServer({ rooms: 4, roomsPerAddress: 2 });
    const hosting = async (localAddress: string) => {
      const device = await register(server, "방장");
      const socket = openSocket(server, { version: 2, token: device.accessToken, health: true, idleSnapshots: true }, { localAddress });
      await opened(socket);
      const answer = (await socket.timeout(5000).emitWithAck("room:host", { version: 2, bounds })) as { ok: boolean; code?: string };
      return answer.ok ? "hosting" : answer.code;
    };

    const shared = [await hosting("127.0.0.1"), await hosting("127.0.0.1"), await hosting("127.0.0.1")];
    const elsewhere = [await hosting("127.0.0.2"), await hosting("127.0.0.3")];

    expect(shared).toEqual(["hosting", "hosting", "RATE_LIMITED"]);
    expect(elsewhere).toEqual(["hosting", "hosting"]);
  });

  it("gives an address its room back once one of its rooms closes", async () => {
    const server = await testServer({ roomsPerAddress: 1 });
    const first = await registeredClient(server, "하나");
    const second = await registeredClient(server, "둘");
    const hosted = await first.client.ack("room:host", { version: 2, bounds });
    expect(await second.client.ack("room:host", { version: 2, bounds })).toEqual({ ok: false, code: "RATE_LIMITED" });

    await first.client.ack("visit:leave", { visitId: hosted["visitId"] });

    expect((await second.client.ack("room:host", { version: 2, bounds }))["ok"]).toBe(true);
  });

  it("holds two connections of one device from many addresses, and a newcomer still gets in", async () => {
    const server = await testServer({ realtimeConnections: 6, connectionsPerAddress: 3 });
    const device = await register(server, "욕심");
    const sockets: Socket[] = [];
    for (let address = 1; address <= 3; address += 1) {
      for (let index = 0; index < 3; index += 1) {
        const socket = openSocket(server, { version: 2, token: device.accessToken }, { localAddress: `127.0.4.${address}` });
        await opened(socket);
        sockets.push(socket);
      }
    }

    await waitFor(() => (sockets.filter((socket) => socket.connected).length === 2 ? true : undefined));
    const newcomer = await register(server, "새손님");
    expect((await connect(server, newcomer.accessToken)).socket.connected).toBe(true);
  });
});
