import { connectionAuthSchema } from "../../../pages/net";
import type { DeviceRegistry } from "../devices/deviceRegistry";

export type HandshakeDevice = { deviceId: string } | { refusal: "UNAUTHORIZED" | "INCOMPATIBLE_VERSION" };

// The device a handshake's auth record names, or what it is refused with. A look-up in memory:
// it comes before anything that costs the server more.
export function authenticateHandshake(devices: DeviceRegistry, auth: unknown): HandshakeDevice {
  const parsed = connectionAuthSchema.safeParse(auth);
  if (!parsed.success) {
    const version = typeof auth === "object" && auth !== null ? (auth as { version?: unknown }).version : undefined;
    return { refusal: version === 2 ? "UNAUTHORIZED" : "INCOMPATIBLE_VERSION" };
  }
  const device = devices.authenticate(parsed.data.token);
  return device === undefined ? { refusal: "UNAUTHORIZED" } : { deviceId: device.id };
}
