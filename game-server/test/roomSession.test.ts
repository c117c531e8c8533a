import { describe, expect, it } from "vitest";
import { createRoomSession, rememberedKicks } from "../src/rooms/roomSession";

describe("the guests kicked from a hosting", () => {
  it("are remembered up to a bound, the longest kicked forgotten first, a kick again counting anew", () => {
    const session = createRoomSession("room", "owner", { width: 1280, height: 720 }, 50);
    const kicked = Array.from({ length: rememberedKicks + 1 }, (_, index) => `device ${index}`);
    for (const deviceId of kicked.slice(0, rememberedKicks)) session.ban(deviceId);
    session.ban("device 0");

    session.ban(kicked.at(-1) ?? "");

    expect(session.bannedDevices.size).toBe(rememberedKicks);
    expect(session.bannedDevices.has("device 0")).toBe(true);
    expect(session.bannedDevices.has("device 1")).toBe(false);
    expect(session.bannedDevices.has(kicked.at(-1) ?? "")).toBe(true);
  });
});
