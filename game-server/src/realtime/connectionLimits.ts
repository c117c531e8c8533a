import type { IncomingMessage } from "node:http";
import { createAddressLimiters } from "../limits/addressLimiters";
import { createOpenConnections, type Admission } from "../limits/openConnections";
import type { Clock } from "../limits/rateLimiter";

// How often a device may come back past the limits: the pages try three times for each drop.
// Without a budget of its own, a device that closes its connection and opens another at once
// would have its address's handshakes without end.
const comebacksPerMinute = 12;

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
  const comebacks = createAddressLimiters(comebacksPerMinute, clock, addressesKept);

  return {
    // Counted from the admitted upgrade request on, so a handshake under way counts too.
    admitConnection: (request: IncomingMessage): Admission => open.admit(request.socket),
    // A member coming back to the visit the server keeps for it is let in whatever its address
    // and the server hold.
    admitPastLimits: (request: IncomingMessage): Admission => open.admit(request.socket, { pastLimits: true }),
    admitHandshake: (address: string): boolean => handshakes.take(address),
    admitComeback: (deviceId: string): boolean => comebacks.take(deviceId),
    // A client cut for what it sent would otherwise be back at once, and its every return costs
    // the server a handshake: its address is charged a minute's worth of handshakes. A first cut
    // takes what the address had left, so it waits for a handshake to be earned back (about a
    // fifth of a second at 600 a minute); a second within the minute leaves it a minute's worth in
    // debt, and its handshakes are refused for about a minute. A member coming back to its visit
    // is let in all the same.
    senderCut: (address: string): void => handshakes.takeIntoDebt(address, handshakesPerMinute),
  };
}
