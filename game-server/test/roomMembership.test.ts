import { randomUUID } from "node:crypto";
import { describe, expect, it } from "vitest";
import {
  bounds,
  connect,
  hostAndGuest,
  inviteToken,
  registeredClient,
  sleep,
  testServer,
  waitFor,
  type Client,
} from "./support/harness";

const closedWith = (client: Client) => waitFor(() => client.closed[0]);

describe("room membership", () => {
  it("closes the room for a kicked guest, who cannot come back with the same invite", async () => {
    const server = await testServer();
    const { host, guest, hosted } = await hostAndGuest(server);

    const answer = await host.client.ack("visit:kick", {
      visitId: hosted.visitId,
      commandId: randomUUID(),
      targetPlayerId: guest.device.deviceId,
    });

    expect(answer).toEqual({ ok: true });
    expect(await closedWith(guest.client)).toEqual({ ok: false, code: "KICKED" });
    await waitFor(() => (host.client.snapshots.at(-1)?.members.length === 1 ? true : undefined));
    const token = await inviteToken(server, host.device.accessToken);
    expect(await guest.client.ack("visit:join", { version: 2, token })).toEqual({ ok: false, code: "KICKED" });
  });

  it("sends no room:closed to a guest that left, and tells the guests when the host leaves", async () => {
    const server = await testServer();
    const { host, guest, hosted, joined } = await hostAndGuest(server);
    const third = await registeredClient(server, "셋");
    await third.client.ack("visit:join", { version: 2, token: await inviteToken(server, host.device.accessToken) });

    expect(await guest.client.ack("visit:leave", { visitId: joined.visitId })).toEqual({ ok: true });
    expect(await host.client.ack("visit:leave", { visitId: hosted.visitId })).toEqual({ ok: true });

    expect(await closedWith(third.client)).toEqual({ ok: false, code: "HOST_OFFLINE" });
    await sleep(150);
    expect(guest.client.closed).toEqual([]);
    expect(host.client.closed).toEqual([]);
  });

  it("ends every guest's visit on the host's clear and refuses guests while focused", async () => {
    const server = await testServer();
    const { host, guest, hosted } = await hostAndGuest(server);
    const visitId = hosted.visitId;

    expect(await host.client.ack("visit:clear", { visitId, commandId: randomUUID() })).toEqual({ ok: true });
    expect(await closedWith(guest.client)).toEqual({ ok: false, code: "KICKED" });

    expect(await host.client.ack("room:focus", { visitId, commandId: randomUUID(), focused: true })).toEqual({ ok: true });
    const token = await inviteToken(server, host.device.accessToken);
    expect(await guest.client.ack("visit:join", { version: 2, token })).toEqual({ ok: false, code: "ROOM_UNAVAILABLE" });
  });

  it("lets only the host run the room's commands", async () => {
    const server = await testServer();
    const { host, guest, joined } = await hostAndGuest(server);
    const visitId = joined.visitId;
    const commands = [
      ["room:focus", { visitId, commandId: randomUUID(), focused: true }],
      ["visit:kick", { visitId, commandId: randomUUID(), targetPlayerId: host.device.deviceId }],
      ["visit:clear", { visitId, commandId: randomUUID() }],
    ] as const;
    for (const [event, payload] of commands) {
      expect(await guest.client.ack(event, payload)).toEqual({ ok: false, code: "UNAUTHORIZED" });
    }
  });

  it.each([
    { label: "an unknown invite", code: "INVALID_INVITE" },
    { label: "a revoked invite", code: "INVALID_INVITE" },
    { label: "an expired invite", code: "INVALID_INVITE" },
    { label: "the visitor's own room", code: "SELF_VISIT" },
    { label: "a room whose host is away", code: "HOST_OFFLINE" },
    { label: "a visitor already in a visit", code: "ALREADY_VISITING" },
    { label: "a full room", code: "ROOM_FULL" },
  ])("refuses a join to $label with $code", async ({ label, code }) => {
    let now = Date.now();
    const server = await testServer({ clock: () => now });
    const host = await registeredClient(server, "호스트");
    let token = await inviteToken(server, host.device.accessToken);
    if (label !== "a room whose host is away") await host.client.ack("room:host", { version: 2, bounds });
    const guest = await registeredClient(server, "손님");
    let visitor: Client = guest.client;
    if (label === "an unknown invite") token = "A".repeat(43);
    if (label === "a revoked invite") {
      await fetch(`${server.origin}/v1/rooms/me/invites/current`, {
        method: "DELETE",
        headers: { Authorization: `Bearer ${host.device.accessToken}` },
      });
    }
    if (label === "an expired invite") now += 25 * 60 * 60 * 1000;
    if (label === "the visitor's own room") visitor = await connect(server, host.device.accessToken);
    if (label === "a visitor already in a visit") await guest.client.ack("visit:join", { version: 2, token });
    if (label === "a full room") {
      for (let index = 0; index < 5; index += 1) {
        const filler = await registeredClient(server, `손님${index}`);
        expect(await filler.client.ack("visit:join", { version: 2, token })).toMatchObject({ ok: true });
      }
    }

    expect(await visitor.ack("visit:join", { version: 2, token })).toEqual({ ok: false, code });
  });
});
