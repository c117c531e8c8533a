import type { Request } from "./pacedRest.mts";
import { registerDevice } from "./registerDevices.mts";
import { restRequest } from "./restRequests.mts";

// What each address of the paced REST attacks sends.

// A device of the address's own, registered once, opening session after session with its secret.
export async function sessionOpening(origin: string, address: string): Promise<Request> {
  const { deviceId, secret } = await registerDevice(origin, address, `attacker ${address}`);
  return () => restRequest(origin, "/v1/devices/session", address, { body: { deviceId, secret } });
}

// A new device every time.
export async function registering(origin: string, address: string): Promise<Request> {
  let registered = 0;
  return () => restRequest(origin, "/v1/devices", address, { body: { nickname: `attacker ${address} ${(registered += 1)}` } });
}

// A path of 16,000 characters, as long as Node reads a request's head, which no route has: each is
// answered 404 and logged.
const longPath = `/${"a".repeat(16_000)}`;
export async function longTarget(origin: string, address: string): Promise<Request> {
  return () => restRequest(origin, longPath, address, { method: "GET" });
}
