import { randomUUID } from "node:crypto";
import type { Clock } from "./rateLimiter";
import { newOpaqueToken, sameSecret } from "./tokens";

export type Device = { id: string; nickname: string };
export type DeviceSession = { deviceId: string; accessToken: string; expiresAt: number };

type StoredDevice = Device & { secret: string };

// Devices and their access tokens, kept in memory for the life of the process.
export function createDeviceRegistry(clock: Clock, accessTokenLifetimeMs: number) {
  const devices = new Map<string, StoredDevice>();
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

  return {
    register(nickname: string): DeviceSession & { secret: string } {
      const device = { id: randomUUID(), nickname, secret: newOpaqueToken() };
      devices.set(device.id, device);
      return { ...openSession(device.id), secret: device.secret };
    },

    // Undefined for an unknown device or a wrong secret alike, so a caller cannot tell which.
    openSession(deviceId: string, secret: string): DeviceSession | undefined {
      const device = devices.get(deviceId);
      if (device === undefined || !sameSecret(secret, device.secret)) return undefined;
      return openSession(deviceId);
    },

    authenticate(accessToken: string): Device | undefined {
      const session = sessions.get(accessToken);
      if (session === undefined) return undefined;
      if (clock() >= session.expiresAt) {
        sessions.delete(accessToken);
        return undefined;
      }
      return devices.get(session.deviceId);
    },

    find(deviceId: string): Device | undefined {
      return devices.get(deviceId);
    },

    rename(deviceId: string, nickname: string): void {
      const device = devices.get(deviceId);
      if (device !== undefined) device.nickname = nickname;
    },
  };
}

export type DeviceRegistry = ReturnType<typeof createDeviceRegistry>;
