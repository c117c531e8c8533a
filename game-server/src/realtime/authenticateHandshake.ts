import { connectionAuthSchema } from "../../../pages/net";
import type { HandshakeDevice } from "../admission/connectionAdmission";
import type { DeviceRegistry } from "../devices/deviceRegistry";

// The device a handshake's auth record names, or what it is refused with. A look-up in memory:
// it comes before anything that costs the server more.
export function authenticateHandshake(devices: DeviceRegistry, auth: unknown): HandshakeDevice {
  const parsed = connectionAuthSchema.safeParse(auth);
  if (!parsed.success) {
    const version = typeof auth === "object" && auth !== null ? (auth as { version?: unknown }).version : undefined;
    return { refusal: version === 2 ? "UNAUTHORIZED" : "INCOMPATIBLE_VERSION" };
  }
  const signedIn = devices.signIn(parsed.data.token);
  return signedIn === undefined ? { refusal: "UNAUTHORIZED" } : { deviceId: signedIn.device.id, comebackOnly: signedIn.comebackOnly };
}
