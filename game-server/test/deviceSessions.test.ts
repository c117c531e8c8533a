import { describe, expect, it } from "vitest";
import { createDeviceRegistry } from "../src/devices/deviceRegistry";
import { openDeviceStore } from "../src/devices/deviceStore";
import { silentLog } from "../src/log";

const lifetimeMs = 60_000;

// A registry of in-memory devices on a clock the test sets. Their registrations' own sessions
// have expired when it is handed over, so only those the test opens count.
async function registryWithDevices(count: number) {
  const clock = { now: -lifetimeMs };
  const registry = createDeviceRegistry(() => clock.now, lifetimeMs, openDeviceStore("", silentLog));
  const devices: { deviceId: string; secret: string }[] = [];
  for (let index = 0; index < count; index += 1) {
    const registered = await registry.register(`기기 ${index}`);
    if (registered === undefined) throw new Error("the registration failed");
    devices.push(registered);
  }
  clock.now = 0;
  const open = (index: number) => {
    const device = devices[index];
    const session = device === undefined ? undefined : registry.openSession(device.deviceId, device.secret);
    if (session === undefined) throw new Error(`device ${index} could not open a session`);
    return session.accessToken;
  };
  const authenticates = (tokens: string[]) => tokens.map((token) => registry.authenticate(token) !== undefined);
  return { registry, clock, open, authenticates };
}

describe("the sessions of devices", () => {
  it("end a device's oldest session when it opens one past the bound, and no other device's", async () => {
    const { open, authenticates, registry } = await registryWithDevices(2);
    const other = open(1);
    const own = [open(0), open(0), open(0), open(0)];
    expect(authenticates([...own, other])).toEqual([true, true, true, true, true]);

    const fifth = open(0);

    expect(authenticates([...own, fifth, other])).toEqual([false, true, true, true, true, true]);
    expect(registry.sessionCount()).toBe(5);
  });

  it("count the session a registration opens among the device's", async () => {
    const { registry } = await registryWithDevices(0);
    const registered = await registry.register("하나");
    if (registered === undefined) throw new Error("the registration failed");
    const later = Array.from({ length: 4 }, () => registry.openSession(registered.deviceId, registered.secret)?.accessToken ?? "");

    expect([registered.accessToken, ...later].map((token) => registry.authenticate(token) !== undefined)).toEqual([false, true, true, true, true]);
  });

  it("stop authenticating at their expiry, and are dropped by the next request, whoever makes it", async () => {
    const { clock, open, authenticates, registry } = await registryWithDevices(4);
    const early = [open(0), open(1), open(2)];
    clock.now = 30_000;
    const late = open(3);

    clock.now = lifetimeMs - 1;
    expect(authenticates([...early, late])).toEqual([true, true, true, true]);
    clock.now = lifetimeMs;
    open(3);
    expect(registry.sessionCount()).toBe(2);
    expect(authenticates([...early, late])).toEqual([false, false, false, true]);

    clock.now = 30_000 + lifetimeMs;
    expect(registry.authenticate("no such token")).toBeUndefined();
    expect(registry.sessionCount()).toBe(1);
  });

  it("let a device whose sessions expired open new ones, up to the bound again", async () => {
    const { clock, open, authenticates } = await registryWithDevices(1);
    const expired = [open(0), open(0)];
    clock.now = lifetimeMs;
    expect(authenticates(expired)).toEqual([false, false]);

    const renewed = [open(0), open(0), open(0), open(0)];
    expect(authenticates(renewed)).toEqual([true, true, true, true]);
    const fifth = open(0);
    expect(authenticates([...renewed, fifth])).toEqual([false, true, true, true, true]);
  });

  it("never authenticate an expired session, though the clock stepped back between openings", async () => {
    const { clock, open, authenticates, registry } = await registryWithDevices(2);
    clock.now = 10_000;
    const before = open(0);
    clock.now = 0;
    const after = open(1);

    clock.now = lifetimeMs;
    expect(authenticates([before, after])).toEqual([true, false]);
    clock.now = 10_000 + lifetimeMs;
    expect(authenticates([before, after])).toEqual([false, false]);
    expect(registry.sessionCount()).toBe(0);
  });
});
