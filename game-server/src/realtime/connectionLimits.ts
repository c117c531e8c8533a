import type { IncomingMessage } from "node:http";
import { createAddressLimiters } from "../addressLimiters";
import { createOpenConnections } from "../openConnections";
import type { Clock } from "../rateLimiter";

type Limits = { connectionsPerAddress: number; handshakesPerMinute: number; clock: Clock };

// What one client address may hold of the realtime interface: an open connection costs memory
// for as long as it lasts and a handshake checks a token, so no client may take either without end.
export function createConnectionLimits({ connectionsPerAddress, handshakesPerMinute, clock }: Limits) {
  const open = createOpenConnections(connectionsPerAddress);
  const handshakes = createAddressLimiters(handshakesPerMinute, clock);

  return {
    // Counted from the admitted upgrade request on, so a handshake under way counts too.
    admitConnection: (request: IncomingMessage): boolean => open.admit(request.socket),
    admitHandshake: (address: string): boolean => handshakes.take(address),
  };
}
