import { randomUUID } from "node:crypto";
import type { DeviceStore } from "./deviceStore";
import type { Clock } from "./rateLimiter";
import type { Device } from "./storedDevice";
import { matchesDigest, newOpaqueToken, secretDigest } from "./tokens";

export type DeviceSession = { deviceId: string; accessToken: string; expiresAt: number };

// Devices and their access tokens. The access tokens live in memory only: after a restart a
// device opens a new session with its secret.
export function createDeviceRegistry(clock: Clock, accessTokenLifetimeMs: number, store: DeviceStore) {
  const sessions = new Map<string, DeviceSession>();

  // A client opens a new session whenever its token nears expiry, so expired ones are dropped
  // as new ones come rather than kept for the life of the process.
  function dropExpired(now: number): void {
    for (const [token, session] of sessions) if (now >= session.expiresAt) sessions.delete(token);
  }

  function openSession(deviceId: string): DeviceSession {
    dropExpired(clock());
    const session = { deviceId, accessToken: newOpaqueToken(), expiresAt: clock() + accessTokenLifetimeMs };
    sessions.set(session.accessToken, session);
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
    async register(nickname: string): Promise<(DeviceSession & { secret: string }) | undefined> {
      const secret = newOpaqueToken();
      const id = randomUUID();
      if (!(await store.insert({ id, nickname, secretDigest: secretDigest(secret) }))) return undefined;
      return { ...openSession(id), secret };
    },

    // Undefined for an unknown device or a wrong secret alike, so a caller cannot tell which.
    openSession(deviceId: string, secret: string): DeviceSession | undefined {
      const stored = store.find(deviceId);
      if (stored === undefined || !matchesDigest(secret, stored.secretDigest)) return undefined;
      return openSession(deviceId);
    },

    authenticate(accessToken: string): Device | undefined {
      const session = sessions.get(accessToken);
      if (session === undefined) return undefined;
      if (clock() >= session.expiresAt) {
        sessions.delete(accessToken);
        return undefined;
      }
      return find(session.deviceId);
    },

    find,

    rename: store.rename,

    close: store.close,
  };
}

export type DeviceRegistry = ReturnType<typeof createDeviceRegistry>;
