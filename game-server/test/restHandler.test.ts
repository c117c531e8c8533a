import { createServer } from "node:http";
import type { AddressInfo } from "node:net";
import { afterEach, describe, expect, it } from "vitest";
import { createDeviceRegistry } from "../src/devices/deviceRegistry";
import { openDeviceStore } from "../src/devices/deviceStore";
import { createFaults } from "../src/faults";
import { silentLog } from "../src/log";
import { createRefusalLog } from "../src/limits/refusalLog";
import { createRestHandler } from "../src/rest/restHandler";
import type { Route } from "../src/rest/route";

const closing: (() => Promise<void>)[] = [];
afterEach(async () => {
  for (const close of closing.splice(0)) await close();
});

// The REST handler alone on a server, with a route that fails the way a case asks.
async function serveFailing(run: Route["run"], lines: string[]): Promise<string> {
  const routes: Route[] = [
    { method: "GET", path: "/failing", authenticated: false, readsBody: false, run },
    { method: "GET", path: "/fine", authenticated: false, readsBody: false, run: () => ({ status: 200, body: { ok: true } }) },
  ];
  const log = (line: string) => lines.push(line);
  const { handle } = createRestHandler({
    routes,
    devices: createDeviceRegistry(Date.now, 60_000, openDeviceStore("", silentLog), { deviceSessions: 1000, registrationsPerMinute: 1000 }, () => false),
    faults: createFaults(),
    log,
    clock: Date.now,
    allowedOrigins: [],
    requestsPerMinute: 100,
    requestsPerSecond: 100,
    refusalsPerMinute: 100,
    addressesKept: 100,
    refusals: createRefusalLog(log, 10_000),
  });
  const server = createServer(handle);
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  closing.push(() => new Promise((resolve) => server.close(() => resolve())));
  return `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
}

describe("a failure inside a request", () => {
  it.each([
    { label: "a route that throws", run: () => Promise.reject(new Error("broken")) },
    { label: "a reply that cannot be written", run: () => ({ status: 200, body: { count: 1n } }) },
  ])("answers $label with 500, logs it and keeps serving", async ({ run }) => {
    const lines: string[] = [];
    const origin = await serveFailing(run, lines);

    const failed = await fetch(`${origin}/failing`);

    expect([failed.status, await failed.json()]).toEqual([500, { ok: false, code: "INTERNAL_ERROR" }]);
    expect(lines.filter((line) => line.includes("failed"))).toEqual([expect.stringMatching(/^GET \/failing failed/)]);
    expect((await fetch(`${origin}/fine`)).status).toBe(200);
  });
});
