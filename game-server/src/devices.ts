import { randomUUID } from "node:crypto";
import type { Clock } from "./rateLimiter";
import { matchesDigest, newOpaqueToken, secretDigest } from "./tokens";

export type Device = { id: string; nickname: string };
export type DeviceSession = { deviceId: string; accessToken: string; expiresAt: number };

// The secret itself is handed out once, at registration, and never kept.
export type StoredDevice = Device & { secretDigest: Buffer };

// Where the registered devices outlast the process, if anywhere. `save` is given every device
// and resolves to false when they could not be kept; it has said why itself.
export type DeviceStorage = {
  load: () => StoredDevice[];
  save: (devices: readonly StoredDevice[]) => Promise<boolean>;
};

export const keptInMemory: DeviceStorage = {
  load: () => [],
  save: () => Promise.resolve(true),
};

// Devices and their access tokens. The access tokens live in memory only: after a restart a
// device opens a new session with its secret.
export function createDeviceRegistry(clock: Clock, accessTokenLifetimeMs: number, storage = keptInMemory) {
  const devices = new Map<string, StoredDevice>();
  for (const device of storage.load()) devices.set(device.id, device);
  const sessions = new Map<string, DeviceSession>();
  // The storage writes in the order asked, so the last save ends after every earlier one.
  let lastSave = Promise.resolve(true);

  function save(): Promise<boolean> {
    lastSave = storage.save([...devices.values()]);
    return lastSave;
  }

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

  // A copy without the digest, which no caller needs.
  function find(deviceId: string): Device | undefined {
    const stored = devices.get(deviceId);
    return stored === undefined ? undefined : { id: stored.id, nickname: stored.nickname };
  }

  return {
    // Undefined when the device could not be kept: a secret handed out for a device the server
    // then forgets would lock that client out for good.
    async register(nickname: string): Promise<(DeviceSession & { secret: string }) | undefined> {
      const secret = newOpaqueToken();
      const stored = { id: randomUUID(), nickname, secretDigest: secretDigest(secret) };
      devices.set(stored.id, stored);
      if (!(await save())) {
        devices.delete(stored.id);
        return undefined;
      }
      return { ...openSession(stored.id), secret };
    },

    // Undefined for an unknown device or a wrong secret alike, so a caller cannot tell which.
    openSession(deviceId: string, secret: string): DeviceSession | undefined {
      const stored = devices.get(deviceId);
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

    // The new name holds in memory even when it could not be saved; the next save carries it.
    rename(deviceId: string, nickname: string): void {
      const stored = devices.get(deviceId);
      if (stored === undefined || stored.nickname === nickname) return;
      stored.nickname = nickname;
      void save();
    },

    // Resolves once every change so far is saved or has failed to be.
    async saved(): Promise<void> {
      await lastSave;
    },
  };
}

export type DeviceRegistry = ReturnType<typeof createDeviceRegistry>;
