import type { IncomingMessage } from "node:http";
import { createAddressLimiters } from "../limits/addressLimiters";
import { createOpenConnections, type Admission } from "../limits/openConnections";
import type { Clock } from "../limits/rateLimiter";

type Limits = {
  connectionsPerAddress: number;
  realtimeConnections: number;
  handshakesPerMinute: number;
  addressesKept: number;
  clock: Clock;
};

// What one client address, and all of them together, may hold of the realtime interface: an open
// connection costs memory for as long as it lasts and a handshake checks a token, so no client
// may take either without end.
export function createConnectionLimits({ connectionsPerAddress, realtimeConnections, handshakesPerMinute, addressesKept, clock }: Limits) {
  const open = createOpenConnections(connectionsPerAddress, realtimeConnections);
  const handshakes = createAddressLimiters(handshakesPerMinute, clock, addressesKept);

  return {
    // Counted from the admitted upgrade request on, so a handshake under way counts too.
    admitConnection: (request: IncomingMessage): Admission => open.admit(request.socket),
    // A member coming back to a room it is still in is let in whatever the server holds.
    admitReturning: (request: IncomingMessage): Admission => open.admit(request.socket, { pastTotal: true }),
    admitHandshake: (address: string): boolean => handshakes.take(address),
    // A client cut for what it sent would otherwise be back at once, and its every return costs
    // the server a handshake: its address waits a minute's worth of handshakes first.
    senderCut: (address: string): void => handshakes.takeIntoDebt(address, handshakesPerMinute),
  };
}
