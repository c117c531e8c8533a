import { describe, expect, it } from "vitest";
import { createDeviceRegistry, type DeviceLimits } from "../src/devices/deviceRegistry";
import { openDeviceStore } from "../src/devices/deviceStore";
import { silentLog } from "../src/log";

const lifetimeMs = 60_000;

const roomy: DeviceLimits = { deviceSessions: 1000, registrationsPerMinute: 1000 };

// A registry of in-memory devices on a clock the test sets, with the devices in `visiting` keeping
// a visit. Their registrations' own sessions have expired when it is handed over, so only those
// the test opens count: each registered once the one before had expired, so that none is refused
// for the sessions held.
async function registryWithDevices(count: number, limits = roomy) {
  const clock = { now: -count * lifetimeMs };
  const visiting = new Set<string>();
  const registry = createDeviceRegistry(() => clock.now, lifetimeMs, openDeviceStore("", silentLog), limits, (id) => visiting.has(id));
  const devices: { deviceId: string; secret: string }[] = [];
  for (let index = 0; index < count; index += 1) {
    clock.now = (index - count) * lifetimeMs;
    devices.push(await registered(registry.register(`기기 ${index}`)));
  }
  clock.now = 0;
  const attempt = (index: number, options?: { pastCapacity: boolean }) => {
    const device = devices[index];
    return device === undefined ? undefined : registry.openSession(device.deviceId, device.secret, options);
  };
  const open = (index: number, options?: { pastCapacity: boolean }) => {
    const session = attempt(index, options);
    if (session === undefined || session === "at capacity") throw new Error(`device ${index} could not open a session`);
    return session.accessToken;
  };
  const authenticates = (tokens: string[]) => tokens.map((token) => registry.authenticate(token) !== undefined);
  // How a realtime connection signing in with each token would be let in.
  const signIns = (tokens: string[]) =>
    tokens.map((token) => {
      const signedIn = registry.signIn(token);
      return signedIn === undefined ? "refused" : signedIn.comebackOnly ? "comeback only" : "live";
    });
  const deviceId = (index: number) => devices[index]?.deviceId ?? "";
  return { registry, clock, attempt, open, authenticates, signIns, visiting, deviceId };
}

async function registered<T>(registration: Promise<T | undefined | "at capacity">): Promise<T> {
  const result = await registration;
  if (result === undefined || result === "at capacity") throw new Error(`the registration failed: ${String(result)}`);
  return result;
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
    const device = await registered(registry.register("하나"));
    const later = Array.from({ length: 4 }, () => {
      const session = registry.openSession(device.deviceId, device.secret);
      return typeof session === "object" ? session.accessToken : "";
    });

    expect([device.accessToken, ...later].map((token) => registry.authenticate(token) !== undefined)).toEqual([false, true, true, true, true]);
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

describe("the sessions of a device keeping a visit", () => {
  it("lapse at their expiry: a realtime sign-in comes back with them, a REST request never", async () => {
    const { clock, open, authenticates, signIns, visiting, deviceId } = await registryWithDevices(2);
    const member = open(0);
    const loner = open(1);
    visiting.add(deviceId(0));
    expect(signIns([member, loner])).toEqual(["live", "live"]);

    clock.now = lifetimeMs;

    expect(authenticates([member, loner])).toEqual([false, false]);
    expect(signIns([member, loner])).toEqual(["comeback only", "refused"]);
  });

  it("let nothing in once the visit ends, nor when the device keeps another visit later", async () => {
    const { registry, clock, open, signIns, visiting, deviceId } = await registryWithDevices(1);
    const first = open(0);
    visiting.add(deviceId(0));
    clock.now = lifetimeMs;
    expect(signIns([first])).toEqual(["comeback only"]);

    visiting.delete(deviceId(0));
    registry.visitEnded(deviceId(0));
    expect(signIns([first])).toEqual(["refused"]);
    const second = open(0);
    visiting.add(deviceId(0));

    expect(signIns([first, second])).toEqual(["refused", "live"]);
    expect(registry.sessionCount()).toBe(1);
  });

  it("keep no more lapsed than the sessions a device may hold, the oldest forgotten first", async () => {
    const { registry, clock, open, signIns, visiting, deviceId } = await registryWithDevices(1);
    visiting.add(deviceId(0));
    const tokens: string[] = [];
    for (let round = 0; round < 3; round += 1) {
      clock.now = round * lifetimeMs;
      tokens.push(open(0), open(0));
    }
    clock.now = 3 * lifetimeMs;

    expect(signIns(tokens)).toEqual(["refused", "refused", ...Array<string>(4).fill("comeback only")]);
    expect(registry.sessionCount()).toBe(4);
  });
});

describe("the sessions of every device together", () => {
  it("refuse a newcomer past the bound, and let a device renew its own in place of its oldest", async () => {
    const { registry, attempt, open, authenticates } = await registryWithDevices(4, { deviceSessions: 3, registrationsPerMinute: 1000 });
    const first = open(0);
    const held = [open(1), open(2)];

    expect([attempt(3), await registry.register("넷")]).toEqual(["at capacity", "at capacity"]);
    const renewed = open(0);
    expect(authenticates([first, renewed, ...held])).toEqual([false, true, true, true]);
    expect(registry.sessionCount()).toBe(3);
  });

  it("let a member of a room in past the bound, though it holds none", async () => {
    const { registry, open, authenticates } = await registryWithDevices(3, { deviceSessions: 2, registrationsPerMinute: 1000 });
    const held = [open(0), open(1)];

    const member = open(2, { pastCapacity: true });

    expect(authenticates([...held, member])).toEqual([true, true, true]);
    expect(registry.sessionCount()).toBe(3);
  });

  it("take newcomers again once sessions expire", async () => {
    const { registry, clock, attempt, open } = await registryWithDevices(3, { deviceSessions: 2, registrationsPerMinute: 1000 });
    open(0);
    open(1);
    expect(attempt(2)).toBe("at capacity");

    clock.now = lifetimeMs;

    expect(typeof attempt(2)).toBe("object");
    expect(typeof (await registry.register("넷"))).toBe("object");
  });
});

describe("the registrations of every address together", () => {
  it("are refused past their budget, and taken again as it refills", async () => {
    let now = 0;
    const registry = createDeviceRegistry(() => now, lifetimeMs, openDeviceStore("", silentLog), { deviceSessions: 1000, registrationsPerMinute: 2 }, () => false);
    const outcomes = async () => {
      const result = await registry.register("하나");
      return typeof result === "object" ? "registered" : result;
    };

    expect([await outcomes(), await outcomes(), await outcomes()]).toEqual(["registered", "registered", "at capacity"]);
    now = 30_000;
    expect([await outcomes(), await outcomes()]).toEqual(["registered", "at capacity"]);
  });
});
