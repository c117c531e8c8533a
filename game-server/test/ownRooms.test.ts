import { describe, expect, it } from "vitest";
import { createOwnRooms } from "../src/rooms/ownRooms";

const lifetimeMs = 60_000;

describe("the own rooms of devices", () => {
  it("keep nothing of a device without an invite, and give its room the same id each time", () => {
    const rooms = createOwnRooms(() => 0, lifetimeMs, 10);
    const ids = [rooms.roomOf("a").id, rooms.roomOf("a").id, rooms.roomOf("b").id];
    rooms.createInvite("c");
    rooms.revokeInvite("c");

    expect(ids[0]).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect([ids[0] === ids[1], ids[0] === ids[2]]).toEqual([true, false]);
    expect(rooms.inviteCount()).toBe(0);
  });

  it("refuse a newcomer's invite past those kept, while a device renews its own and a member of a room makes one", () => {
    let now = 0;
    const rooms = createOwnRooms(() => now, lifetimeMs, 2);
    const first = rooms.createInvite("a");
    rooms.createInvite("b");

    expect(rooms.createInvite("c")).toBe("at capacity");
    const renewed = rooms.createInvite("a");
    const member = rooms.createInvite("c", { pastCapacity: true });
    const tokens = [first, renewed, member].map((invite) => (typeof invite === "object" ? invite.token : ""));
    expect(tokens.map((token) => rooms.ownerByInvite(token))).toEqual([undefined, "a", "c"]);

    now = lifetimeMs;
    expect(typeof rooms.createInvite("d")).toBe("object");
    expect(rooms.inviteCount()).toBe(1);
  });
});
