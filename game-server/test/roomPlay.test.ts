import { randomUUID } from "node:crypto";
import { describe, expect, it } from "vitest";
import { worldSnapshotSchema, type WorldSnapshot } from "../../pages/game";
import { bounds, hostAndGuest, sleep, testServer, waitFor, type Client } from "./support/harness";

const positionOf = (snapshot: WorldSnapshot, playerId: string) =>
  snapshot.world.players.find((player) => player.id === playerId)?.position;

// The tick of the first snapshot, received after `since`, in which the player has moved from `from`.
async function tickWhenMoved(observer: Client, playerId: string, from: { x: number; y: number }, since: number) {
  return waitFor(() => {
    const moved = observer.snapshots
      .slice(since)
      .find((snapshot) => positionOf(snapshot, playerId)?.x !== from.x);
    return moved?.world.tick;
  });
}

describe("a room with a host and a guest", () => {
  it.each([
    { label: "the host's input reaches the guest", mover: "host", observer: "guest" },
    { label: "the guest's input reaches the host", mover: "guest", observer: "host" },
  ] as const)("$label within two ticks", async ({ mover, observer }) => {
    const server = await testServer();
    const room = await hostAndGuest(server);
    const moving = room[mover];
    const watching = room[observer];
    const visitId = String((mover === "host" ? room.hosted : room.joined).visitId);
    const from = await waitFor(() => {
      const latest = watching.client.snapshots.at(-1);
      return latest === undefined ? undefined : positionOf(latest, moving.device.deviceId);
    });
    // Sent right after a tick's snapshot arrives, so the count starts at the server's tick.
    const fresh = await new Promise<WorldSnapshot>((resolve) => watching.client.socket.once("world:snapshot", resolve));
    const since = watching.client.snapshots.length;
    const tickBefore = fresh.world.tick;

    const answer = await moving.client.ack("player:input", { visitId, seq: 1, movement: { x: 1, y: 0 } });

    expect(answer).toEqual({ ok: true });
    // The input may land in the tick that was running when it was sent or in the next one.
    const tickMoved = await tickWhenMoved(watching.client, moving.device.deviceId, from, since);
    expect(tickMoved - tickBefore).toBeLessThanOrEqual(2);
    const applied = watching.client.snapshots.at(-1)?.lastProcessedSeq[moving.device.deviceId];
    expect(applied).toBe(1);
  });

  it("sends valid snapshots whose ticks only rise, to every member", async () => {
    const server = await testServer();
    const { host, guest, hosted } = await hostAndGuest(server);

    for (const client of [host.client, guest.client]) {
      // A loaded machine may send the six snapshots late, but never out of order.
      await waitFor(() => (client.snapshots.length > 5 ? true : undefined), 10_000);
      const ticks = client.snapshots.map((snapshot) => snapshot.world.tick);
      expect(ticks).toEqual([...ticks].sort((a, b) => a - b));
      for (const snapshot of client.snapshots) {
        expect(worldSnapshotSchema.safeParse(snapshot).success).toBe(true);
        expect(snapshot.worldId).toBe(hosted.worldId);
      }
    }
    const last = guest.client.snapshots.at(-1);
    expect(last?.members.map((member) => [member.nickname, member.role])).toEqual([
      ["호스트", "host"],
      ["손님", "guest"],
    ]);
    // A position is the centre of a character drawn about 96 px tall: arrivals stand where all of
    // it shows.
    for (const player of last?.world.players ?? []) {
      expect(player.position.y).toBeGreaterThanOrEqual(48);
      expect(player.position.y).toBeLessThanOrEqual(bounds.height - 48);
    }
  });

  it("puts chat lines and skins into what the room sees", async () => {
    const server = await testServer();
    const { host, guest, joined } = await hostAndGuest(server);
    const visitId = String(joined.visitId);
    const profiles: unknown[] = [];
    host.client.socket.on("room:profiles", (payload: unknown) => profiles.push(payload));

    expect(await guest.client.ack("player:chat", { visitId, seq: 1, current: "안녕", previous: "" })).toEqual({ ok: true });
    expect(await guest.client.ack("player:profile", { visitId, skin: "mint" })).toEqual({ ok: true });

    const chat = await waitFor(() => host.client.snapshots.at(-1)?.chats.find((line) => line.current === "안녕"));
    expect(chat.playerId).toBe(guest.device.deviceId);
    await waitFor(() => (profiles.length > 0 ? true : undefined));
    expect(profiles[0]).toMatchObject({ profiles: [{ playerId: guest.device.deviceId, skin: "mint" }] });
  });

  it("takes an action once however often its id is sent", async () => {
    const server = await testServer();
    const { host, hosted } = await hostAndGuest(server);
    const visitId = String(hosted.visitId);
    const actionId = randomUUID();
    for (let repeat = 0; repeat < 3; repeat += 1) {
      expect(await host.client.ack("player:action", { visitId, actionId, action: "stone" })).toEqual({ ok: true });
    }
    const stones = (): Set<string> =>
      new Set(host.client.snapshots.flatMap((snapshot) => snapshot.world.projectiles.map((projectile) => projectile.id)));
    await waitFor(() => (stones().size > 0 ? true : undefined), 10_000);
    // Time for a repeat that had been taken twice to show up as a second stone.
    await sleep(200);
    expect(stones().size).toBe(1);
  });
});
