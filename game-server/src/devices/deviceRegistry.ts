import { randomUUID } from "node:crypto";
import type { DeviceStore } from "./deviceStore";
import { createRateLimiter, type Clock } from "../limits/rateLimiter";
import type { Device } from "./storedDevice";
import { matchesDigest, newOpaqueToken, secretDigest } from "./tokens";

export type DeviceSession = { deviceId: string; accessToken: string; expiresAt: number };

// The program keeps one session and opens the next when a request of its own finds a minute or
// less left of it, so two may overlap;
// each start of the program on the user's machine opens one more, and the one before it dies
// with the program that held it. Four leave room for a few restarts within a token's lifetime,
// while a client that opens sessions without end keeps no more than these.
const sessionsPerDevice = 4;

export type DeviceLimits = {
  // Sessions held at once, from every device together.
  deviceSessions: number;
  // Devices registered a minute from every address together, with a minute's worth at once.
  registrationsPerMinute: number;
};

// Refused for what the server holds of every device together, not for anything of this one.
export type AtCapacity = "at capacity";
const atCapacity: AtCapacity = "at capacity";

// A realtime connection signed in with a live token, or only to come back to the visit its device
// keeps, its token having lapsed.
export type SignedIn = { device: Device; comebackOnly: boolean };

// Devices and their access tokens. The access tokens live in memory only: after a restart a
// device opens a new session with its secret. Each session holds its token in memory for its
// whole lifetime, so their number is bounded, and the registrations that would each open one.
// A session that expires while its device keeps a visit in a room lapses instead: its token lets
// the device come back to that visit, and does nothing else, for as long as the visit lasts. So a
// member whose connection drops an hour into its room comes back with the token it holds, asking
// nothing of a budget the others on its address may have spent. `keepsVisit` tells whether a
// device has a visit the server keeps; lapsed tokens are bounded per device as sessions are, and
// forgotten once the visit ends, so they are bounded by the visits.
export function createDeviceRegistry(
  clock: Clock,
  accessTokenLifetimeMs: number,
  store: DeviceStore,
  limits: DeviceLimits,
  keepsVisit: (deviceId: string) => boolean,
) {
  // In the order they were opened, which is the order they expire in while the clock goes on.
  const sessions = new Map<string, DeviceSession>();
  const sessionsOfDevice = new Map<string, Set<DeviceSession>>();
  // In the order they lapsed.
  const lapsed = new Map<string, DeviceSession>();
  const lapsedOfDevice = new Map<string, Set<DeviceSession>>();
  const registrations = createRateLimiter(limits.registrationsPerMinute, limits.registrationsPerMinute / 60, clock);

  function end(session: DeviceSession): void {
    sessions.delete(session.accessToken);
    const own = sessionsOfDevice.get(session.deviceId);
    own?.delete(session);
    if (own?.size === 0) sessionsOfDevice.delete(session.deviceId);
  }

  // Ends a device's oldest lapsed session past the most it may hold.
  function lapse(session: DeviceSession): void {
    const own = lapsedOfDevice.get(session.deviceId) ?? new Set<DeviceSession>();
    for (const oldest of own) {
      if (own.size < sessionsPerDevice) break;
      own.delete(oldest);
      lapsed.delete(oldest.accessToken);
    }
    own.add(session);
    lapsedOfDevice.set(session.deviceId, own);
    lapsed.set(session.accessToken, session);
  }

  // Stops at the first session still open, so each request pays only for those it drops. After
  // the clock steps back a later session may expire before an earlier one; it stays until those
  // before it go, and `authenticate` refuses it meanwhile.
  function dropExpired(now: number): void {
    for (const session of sessions.values()) {
      if (now < session.expiresAt) return;
      end(session);
      if (keepsVisit(session.deviceId)) lapse(session);
    }
  }

  function full(): boolean {
    dropExpired(clock());
    return sessions.size >= limits.deviceSessions;
  }

  // Ends the device's oldest sessions until it holds fewer than `most`.
  function openSession(deviceId: string, most: number): DeviceSession {
    const own = sessionsOfDevice.get(deviceId) ?? new Set<DeviceSession>();
    for (const oldest of own) {
      if (own.size < most) break;
      end(oldest);
    }
    sessionsOfDevice.set(deviceId, own);
    const session = { deviceId, accessToken: newOpaqueToken(), expiresAt: clock() + accessTokenLifetimeMs };
    sessions.set(session.accessToken, session);
    own.add(session);
    return session;
  }

  // Without the digest, which no caller needs.
  function find(deviceId: string): Device | undefined {
    const stored = store.find(deviceId);
    return stored === undefined ? undefined : { id: stored.id, nickname: stored.nickname };
  }

  return {
    // Undefined when the device could not be kept: a secret handed out for a device the server
    // then forgets would lock that client out for good.
    async register(nickname: string): Promise<(DeviceSession & { secret: string }) | undefined | AtCapacity> {
      if (full() || !registrations.take()) return atCapacity;
      const secret = newOpaqueToken();
      const id = randomUUID();
      if (!(await store.insert({ id, nickname, secretDigest: secretDigest(secret) }))) return undefined;
      return { ...openSession(id, sessionsPerDevice), secret };
    },

    // Undefined for an unknown device or a wrong secret alike, so a caller cannot tell which.
    // Past the server's sessions a device opens one only in place of its own oldest, so that a
    // program renewing its token keeps its place and the total stays; `pastCapacity` lets in one
    // that the server must not keep out, a member of a room, even so.
    openSession(deviceId: string, secret: string, { pastCapacity = false } = {}): DeviceSession | undefined | AtCapacity {
      const stored = store.find(deviceId);
      if (stored === undefined || !matchesDigest(secret, stored.secretDigest)) return undefined;
      const most = full() && !pastCapacity ? (sessionsOfDevice.get(deviceId)?.size ?? 0) : sessionsPerDevice;
      return most === 0 ? atCapacity : openSession(deviceId, most);
    },

    // For a REST request: a live token only.
    authenticate(accessToken: string): Device | undefined {
      const now = clock();
      dropExpired(now);
      const session = sessions.get(accessToken);
      if (session === undefined || now >= session.expiresAt) return undefined;
      return find(session.deviceId);
    },

    // For a realtime connection's handshake: a live token, or one that lapsed (or expired, not yet
    // dropped) while its device keeps its visit, for that visit only.
    signIn(accessToken: string): SignedIn | undefined {
      const now = clock();
      dropExpired(now);
      const session = sessions.get(accessToken) ?? lapsed.get(accessToken);
      if (session === undefined) return undefined;
      const comebackOnly = now >= session.expiresAt;
      if (comebackOnly && !keepsVisit(session.deviceId)) return undefined;
      const device = find(session.deviceId);
      return device === undefined ? undefined : { device, comebackOnly };
    },

    // The device's visit has ended: what lapsed during it lets nothing in any more.
    visitEnded(deviceId: string): void {
      for (const session of lapsedOfDevice.get(deviceId) ?? []) lapsed.delete(session.accessToken);
      lapsedOfDevice.delete(deviceId);
    },

    // How many sessions are kept, lapsed ones and expired ones not yet dropped included.
    sessionCount: () => sessions.size + lapsed.size,

    find,

    rename: store.rename,

    close: store.close,
  };
}

export type DeviceRegistry = ReturnType<typeof createDeviceRegistry>;
