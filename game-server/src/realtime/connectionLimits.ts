import type { IncomingMessage } from "node:http";
import { createAddressLimiters } from "../addressLimiters";
import type { Clock } from "../rateLimiter";

type Limits = { connectionsPerAddress: number; handshakesPerMinute: number; clock: Clock };

// What one client address may hold of the realtime interface: an open connection costs memory
// for as long as it lasts and a handshake checks a token, so no client may take either without end.
export function createConnectionLimits({ connectionsPerAddress, handshakesPerMinute, clock }: Limits) {
  const open = new Map<string, number>();
  const handshakes = createAddressLimiters(handshakesPerMinute, clock);

  function release(address: string): void {
    const left = (open.get(address) ?? 1) - 1;
    if (left > 0) open.set(address, left);
    else open.delete(address);
  }

  return {
    // Counted from the admitted upgrade request until its TCP connection closes, so a handshake
    // under way counts too and no way out of a handshake or a connection leaves a count behind.
    admitConnection(request: IncomingMessage): boolean {
      const tcp = request.socket;
      const address = tcp.remoteAddress ?? "";
      const count = open.get(address) ?? 0;
      if (count >= connectionsPerAddress) return false;
      open.set(address, count + 1);
      tcp.once("close", () => release(address));
      return true;
    },
    admitHandshake: (address: string): boolean => handshakes.take(address),
  };
}
