import { describe, expect, it } from "vitest";
import { hostAndGuest, inviteToken, post, sleep, testServer, waitFor } from "./support/harness";

describe("the life of a room", () => {
  it("waits for the host's resume, then closes the room for the guests when none comes", async () => {
    const server = await testServer({ resumeGraceMs: 1_000 });
    const { host, guest } = await hostAndGuest(server);

    host.client.socket.disconnect();
    await sleep(150);
    expect(guest.client.closed).toEqual([]);

    expect(await waitFor(() => guest.client.closed[0])).toEqual({ ok: false, code: "HOST_OFFLINE" });
  });

  it("closes a room from the test requests with the code asked for, for host and guests alike", async () => {
    const server = await testServer();
    const { host, guest } = await hostAndGuest(server);

    const answer = await post(server.origin, "/test/close-room", {
      ownerDeviceId: host.device.deviceId,
      code: "INTERNAL_ERROR",
    });

    expect(answer.status).toBe(200);
    for (const client of [host.client, guest.client]) {
      expect(await waitFor(() => client.closed[0])).toEqual({ ok: false, code: "INTERNAL_ERROR" });
    }
  });

  it("places a member in work mode where it asks and refuses a place while it plays", async () => {
    const server = await testServer();
    const { host, guest, joined } = await hostAndGuest(server);
    const visitId = joined.visitId;
    const place = { visitId, seq: 2, position: { x: 400, y: 300 } };

    expect(await guest.client.ack("player:position", { ...place, seq: 1 })).toEqual({ ok: false, code: "INVALID_INPUT" });
    expect(await guest.client.ack("player:mode", { visitId, seq: 1, playing: false })).toEqual({ ok: true });
    expect(await guest.client.ack("player:position", place)).toEqual({ ok: true });

    const placed = await waitFor(() =>
      host.client.snapshots
        .at(-1)
        ?.world.players.find((player) => player.id === guest.device.deviceId && player.position.x === 400),
    );
    expect(placed.position).toEqual({ x: 400, y: 300 });
  });

  it("fills a room with bot guests that play", async () => {
    const server = await testServer();
    const { host } = await hostAndGuest(server);
    const token = await inviteToken(server, host.device.accessToken);

    const answer = await post(server.origin, "/test/bots", { token, count: 2 });

    expect(answer.status).toBe(200);
    const botIds = answer.json["playerIds"] as string[];
    const members = await waitFor(() => {
      const last = host.client.snapshots.at(-1);
      return last !== undefined && last.members.length === 4 ? last.members : undefined;
    });
    expect(members.map((member) => member.playerId)).toEqual(expect.arrayContaining(botIds));
    await waitFor(() => {
      const seqs = host.client.snapshots.at(-1)?.lastProcessedSeq ?? {};
      return botIds.every((id) => (seqs[id] ?? 0) > 0) ? true : undefined;
    });
  });
});
