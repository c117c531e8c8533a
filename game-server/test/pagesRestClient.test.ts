import { describe, expect, it } from "vitest";
import { errorMessage } from "../../pages/net/appError";
import { createRequestJson, notReadyText } from "../../pages/net/requestJson";
import { createRestClient } from "../../pages/net/restClient";
import { errorMessages } from "../../pages/net";
import { testServer } from "./support/harness";

// The main page's own REST client against the server: what one side sends the other must accept.
describe("the pages' REST client", () => {
  it("registers, opens a session, reads the own room, and makes and revokes an invite", async () => {
    const server = await testServer();
    const client = createRestClient(createRequestJson(server.origin));

    const registration = await client.registerDevice("하나");
    const session = await client.openDeviceSession({ deviceId: registration.deviceId, secret: registration.secret });
    const room = await client.fetchOwnRoom(session);
    const invite = await client.createInvite(session);
    const revoked = await client.revokeInvite(session);

    expect(room.ownerDeviceId).toBe(registration.deviceId);
    expect(invite.link.startsWith(`${server.origin}/join/`)).toBe(true);
    expect(revoked).toEqual({ ok: true });
  });

  it.each([
    { label: "a server not ready", fault: { status: 503 }, text: notReadyText },
    { label: "a refusal with a code", fault: { status: 429, code: "RATE_LIMITED" }, text: errorMessages.RATE_LIMITED },
  ])("shows $label with its text", async ({ fault, text }) => {
    const server = await testServer();
    await fetch(`${server.origin}/test/faults/rest`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ method: "POST", path: "/v1/devices", ...fault }),
    });
    const client = createRestClient(createRequestJson(server.origin));

    const failure = await client.registerDevice("하나").catch((error: unknown) => error);

    expect(errorMessage(failure)).toBe(text);
  });

  it("shows a session with a wrong secret as unauthorized", async () => {
    const server = await testServer();
    const client = createRestClient(createRequestJson(server.origin));
    const registration = await client.registerDevice("하나");

    const failure = await client
      .openDeviceSession({ deviceId: registration.deviceId, secret: "D".repeat(43) })
      .catch((error: unknown) => error);

    expect(errorMessage(failure)).toBe(errorMessages.UNAUTHORIZED);
  });
});
