import type { Socket } from "socket.io";
import { connectionAuthSchema } from "../../../pages/net";
import type { DeviceRegistry } from "../devices/deviceRegistry";

// Refuses the namespace connection before any event runs. The error's message is the code,
// which the client reads from its connection error; a refused client does not retry.
export function authenticateHandshake(devices: DeviceRegistry) {
  return (socket: Socket, next: (error?: Error) => void): void => {
    const auth: unknown = socket.handshake.auth;
    const parsed = connectionAuthSchema.safeParse(auth);
    if (!parsed.success) {
      const version = typeof auth === "object" && auth !== null ? (auth as { version?: unknown }).version : undefined;
      next(new Error(version === 2 ? "UNAUTHORIZED" : "INCOMPATIBLE_VERSION"));
      return;
    }
    const device = devices.authenticate(parsed.data.token);
    if (device === undefined) {
      next(new Error("UNAUTHORIZED"));
      return;
    }
    socket.data.deviceId = device.id;
    next();
  };
}
