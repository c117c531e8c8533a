import { describe, expect, it } from "vitest";
import type { GameServer } from "../src/server";
import { hostAndGuest, register, testServer } from "./support/harness";

const hourMs = 60 * 60 * 1000;

async function answerTo(server: GameServer, path: string, body: unknown) {
  const response = await fetch(`${server.origin}${path}`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(body),
  });
  return { status: response.status, retryAfter: response.headers.get("retry-after") };
}

describe("what the server holds of every device together", () => {
  it("refuses a newcomer's invite 503 past the invites it keeps, while a member of a room still makes one", async () => {
    const server = await testServer({ invitesKept: 1 });
    const { guest } = await hostAndGuest(server);
    const lobby = await register(server, "로비");
    const invite = async (accessToken: string) => {
      const response = await fetch(`${server.origin}/v1/rooms/me/invites`, { method: "POST", headers: { Authorization: `Bearer ${accessToken}` } });
      return { status: response.status, retryAfter: response.headers.get("retry-after") };
    };

    expect(await invite(lobby.accessToken)).toEqual({ status: 503, retryAfter: "10" });
    expect(await invite(guest.device.accessToken)).toEqual({ status: 201, retryAfter: null });
  });

  it("refuses newcomers 503 past the sessions it holds, while the members of a room still open theirs", async () => {
    let now = 0;
    const server = await testServer({ deviceSessions: 3, clock: () => now });
    const { host, guest } = await hostAndGuest(server);
    const idle = await register(server, "로비");
    // Every token has expired while the room played on, and others have taken every place since.
    now = hourMs;
    for (const nickname of ["하나", "둘", "셋"]) expect((await answerTo(server, "/v1/devices", { nickname })).status).toBe(201);

    const renewals = [host.device, guest.device, idle].map(({ deviceId, secret }) => answerTo(server, "/v1/devices/session", { deviceId, secret }));

    expect(await Promise.all(renewals)).toEqual([
      { status: 200, retryAfter: null },
      { status: 200, retryAfter: null },
      { status: 503, retryAfter: "10" },
    ]);
    expect(await answerTo(server, "/v1/devices", { nickname: "넷" })).toEqual({ status: 503, retryAfter: "10" });
  });
});
