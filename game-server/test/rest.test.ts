import { describe, expect, it } from "vitest";
import { isUuid } from "../../pages/game";
import { rawStatus, register, testServer, waitFor } from "./support/harness";

const token = /^[A-Za-z0-9_-]{43}$/;

type Call = { method: string; path: string; body?: unknown; bearer?: string; headers?: Record<string, string> };

async function call(origin: string, { method, path, body, bearer, headers = {} }: Call) {
  const sent: Record<string, string> = { "Content-Type": "application/json", ...headers };
  if (bearer !== undefined) sent["Authorization"] = `Bearer ${bearer}`;
  const init: RequestInit = { method, headers: sent };
  if (body !== undefined) init.body = typeof body === "string" ? body : JSON.stringify(body);
  const response = await fetch(`${origin}${path}`, init);
  const text = await response.text();
  return { status: response.status, headers: response.headers, text, json: text === "" ? undefined : (JSON.parse(text) as unknown) };
}

describe("the REST requests", () => {
  it("registers a device, opens a session, shows the own room and makes and revokes an invite", async () => {
    const server = await testServer();
    const registration = await register(server, "  하나  ");
    expect(isUuid(registration.deviceId)).toBe(true);
    expect(registration.secret).toMatch(token);
    expect(registration.expiresAt).toBeGreaterThan(Date.now());

    const session = await call(server.origin, {
      method: "POST",
      path: "/v1/devices/session",
      body: { deviceId: registration.deviceId, secret: registration.secret },
    });
    expect(session.status).toBe(200);
    expect(Object.keys(session.json as object).sort()).toEqual(["accessToken", "deviceId", "expiresAt"]);
    const accessToken = (session.json as { accessToken: string }).accessToken;

    const room = await call(server.origin, { method: "GET", path: "/v1/rooms/me", bearer: accessToken });
    expect(room.json).toEqual({ id: expect.any(String), ownerDeviceId: registration.deviceId, maxParticipants: 6 });

    const invite = await call(server.origin, { method: "POST", path: "/v1/rooms/me/invites", bearer: accessToken });
    const { link, expiresAt } = invite.json as { link: string; expiresAt: number };
    expect(link.startsWith(`${server.origin}/join/`)).toBe(true);
    expect(link.slice(`${server.origin}/join/`.length)).toMatch(token);
    expect(Number.isSafeInteger(expiresAt)).toBe(true);

    const revoked = await call(server.origin, {
      method: "DELETE",
      path: "/v1/rooms/me/invites/current",
      bearer: accessToken,
    });
    expect(revoked).toMatchObject({ status: 200, json: { ok: true } });
  });

  it.each([
    { label: "a nickname of spaces", call: { method: "POST", path: "/v1/devices", body: { nickname: "   " } }, status: 400, code: "INVALID_INPUT" },
    { label: "a nickname of 25", call: { method: "POST", path: "/v1/devices", body: { nickname: "가".repeat(25) } }, status: 400, code: "INVALID_INPUT" },
    { label: "an unknown key", call: { method: "POST", path: "/v1/devices", body: { nickname: "a", more: 1 } }, status: 400, code: "INVALID_INPUT" },
    { label: "a body that is not JSON", call: { method: "POST", path: "/v1/devices", body: "{nick" }, status: 400, code: "INVALID_INPUT" },
    { label: "a body too large", call: { method: "POST", path: "/v1/devices", body: { nickname: "a".repeat(20_000) } }, status: 413, code: "INVALID_INPUT" },
    // A web page can send these to any server without asking first.
    ...[
      { label: "a registration sent as plain text", path: "/v1/devices", type: "text/plain;charset=UTF-8" },
      { label: "a registration sent as a form", path: "/v1/devices", type: "application/x-www-form-urlencoded" },
      { label: "a session sent as plain text", path: "/v1/devices/session", type: "text/plain" },
    ].map(({ label, path, type }) => ({
      label,
      call: { method: "POST", path, body: { nickname: "a" }, headers: { "Content-Type": type } },
      status: 415,
      code: "INVALID_INPUT",
    })),
    { label: "a wrong secret", call: { method: "POST", path: "/v1/devices/session", body: "wrong-secret" }, status: 401, code: "UNAUTHORIZED" },
    { label: "no access token", call: { method: "GET", path: "/v1/rooms/me" }, status: 401, code: "UNAUTHORIZED" },
    { label: "an unknown access token", call: { method: "POST", path: "/v1/rooms/me/invites", bearer: "nope" }, status: 401, code: "UNAUTHORIZED" },
    { label: "an expired access token", call: { method: "GET", path: "/v1/rooms/me", bearer: "expired" }, status: 401, code: "UNAUTHORIZED" },
    { label: "an unknown path", call: { method: "GET", path: "/v1/nothing" }, status: 404, code: "INVALID_INPUT" },
    { label: "a wrong method", call: { method: "PUT", path: "/v1/devices" }, status: 405, code: "INVALID_INPUT" },
  ] as { label: string; call: Call; status: number; code: string }[])(
    "refuses $label with $status $code",
    async ({ label, call: request, status, code }) => {
      let now = Date.now();
      const server = await testServer({ clock: () => now });
      const device = await register(server);
      if (request.body === "wrong-secret") request = { ...request, body: { deviceId: device.deviceId, secret: "C".repeat(43) } };
      if (request.bearer === "expired") {
        request = { ...request, bearer: device.accessToken };
        now += 61 * 60 * 1000;
      }
      const answer = await call(server.origin, request);
      expect({ label, status: answer.status, json: answer.json }).toEqual({ label, status, json: { ok: false, code } });
    },
  );

  it("logs one line for each request", async () => {
    const lines: string[] = [];
    const server = await testServer({ log: (line) => lines.push(line) });
    await register(server);
    await call(server.origin, { method: "GET", path: "/v1/rooms/me" });
    const requests = lines.filter((line) => line.startsWith("POST ") || line.startsWith("GET "));
    expect(requests).toEqual([expect.stringMatching(/^POST \/v1\/devices 201 /), expect.stringMatching(/^GET \/v1\/rooms\/me 401 /)]);
  });

  // Node reads a request's head up to 16 KiB, a line's worth of log thousands of times over.
  it.each([
    { label: "a path", target: `/${"a".repeat(16_000)}`, status: 404 },
    { label: "a target no URL can hold", target: `//a:99999/${"b".repeat(16_000)}`, status: 400 },
  ])("logs a request for $label of 16,000 characters with its start and its length", async ({ target, status }) => {
    const lines: string[] = [];
    const server = await testServer({ log: (line) => lines.push(line) });

    expect(await rawStatus(server.origin, target)).toBe(status);

    const line = await waitFor(() => lines.find((text) => text.startsWith("GET ")));
    expect(line).toMatch(new RegExp(`^GET ${target.slice(0, 200)}… \\(${target.length} characters\\) ${status} [\\d.]+ms$`));
  });

  it("answers RATE_LIMITED past the request budget of an address", async () => {
    const server = await testServer({ restRequestsPerMinute: 3 });
    const statuses = [];
    for (let index = 0; index < 4; index += 1) statuses.push((await call(server.origin, { method: "GET", path: "/v1/rooms/me" })).status);
    expect(statuses).toEqual([401, 401, 401, 429]);
  });

  it("answers an injected 503 without a body, once", async () => {
    const server = await testServer();
    const fault = { method: "POST", path: "/v1/devices", status: 503 };
    expect((await call(server.origin, { method: "POST", path: "/test/faults/rest", body: fault })).status).toBe(200);
    const first = await call(server.origin, { method: "POST", path: "/v1/devices", body: { nickname: "a" } });
    const second = await call(server.origin, { method: "POST", path: "/v1/devices", body: { nickname: "a" } });
    expect([first.status, first.text, second.status]).toEqual([503, "", 201]);
  });

  it("serves the test requests only when started for tests", async () => {
    const server = await testServer({ testHooks: false });
    const answer = await call(server.origin, { method: "POST", path: "/test/faults/clear", body: {} });
    expect(answer.status).toBe(404);
  });
});

describe("a request target no URL can hold", () => {
  it.each([
    { label: "a port out of range", target: "//a:99999" },
    { label: "an absolute target with a port out of range", target: "http://a:99999/" },
    { label: "an unclosed IPv6 host", target: "//[::1" },
    { label: "an empty host", target: "//" },
  ])("answers $label with 400 and keeps serving", async ({ target }) => {
    const server = await testServer();

    expect(await rawStatus(server.origin, target)).toBe(400);
    expect(await rawStatus(server.origin, target)).toBe(400);

    expect((await call(server.origin, { method: "POST", path: "/v1/devices", body: { nickname: "a" } })).status).toBe(201);
  });
});

describe("cross-origin requests", () => {
  const pageOrigin = "pebblewick-app://localhost";

  it("allows the pages' preflight with the Authorization and Content-Type headers", async () => {
    const server = await testServer();
    const answer = await call(server.origin, {
      method: "OPTIONS",
      path: "/v1/rooms/me/invites/current",
      headers: { Origin: pageOrigin, "Access-Control-Request-Method": "DELETE" },
    });
    expect(answer.status).toBe(204);
    expect(answer.headers.get("access-control-allow-origin")).toBe(pageOrigin);
    expect(answer.headers.get("access-control-allow-methods")).toContain("DELETE");
    expect(answer.headers.get("access-control-allow-headers")).toBe("Authorization, Content-Type");
  });

  it.each([
    { label: "the pages' origin", origin: pageOrigin, allowed: pageOrigin },
    { label: "another origin", origin: "https://elsewhere.example", allowed: null },
  ])("answers a request from $label", async ({ origin, allowed }) => {
    const server = await testServer();
    const answer = await call(server.origin, { method: "POST", path: "/v1/devices", body: { nickname: "a" }, headers: { Origin: origin } });
    expect(answer.headers.get("access-control-allow-origin")).toBe(allowed);
  });
});
