import type { Duplex } from "node:stream";
import { createRateLimiter, type Clock } from "../limits/rateLimiter";
import { heldReading } from "./heldReading";

type ReadingShares = { realtimeMessagesPerSecond: number; clock: Clock };

// What the server's reading makes of one connection.
export type ReadingShare = {
  // Told how many messages each chunk read held; tells why the connection is to be cut, if it is.
  read: (messages: number) => string | undefined;
  // How long the holds that ended since the last call lasted, together.
  takeHeldMs: () => number;
};

// Above its steady rate, the server reads a burst of this many seconds' worth before it holds
// anyone back; a connection's share allows this many seconds' worth of its own.
const serverBurstSeconds = 0.1;
const shareBurstSeconds = 1;
// A connection whose reads leave it this many seconds of its share behind, and this many messages
// at least, while the server's budget is spent, asks far more than a player ever does: a player
// has a few messages under way at the most, whatever its share (which falls as connections sign in).
// It is cut, before its chunk is handled, rather than held.
const mostOwedSeconds = 3;
const mostOwedMessages = 60;
// How often the connections held back are looked at again.
const releaseMs = 25;

// What all realtime connections together may have the server read, a second. Each connection's
// budget is what one client may cost; together, at the cap, they ask more than the core can do.
// While the server's budget is spent, a connection that has read more than its even share of it
// stops being read until its share has refilled: the core is never asked for more than it takes,
// TCP holds each flooding sender back, and a client sending less than its share, as players do,
// reads on, its messages waiting a moment longer at worst.
//
// The budget is shared among the connections signed in. One not yet signed in has nothing of it:
// the pages send their sign-in and wait for its answer, so while the budget is spent, such a
// connection is held after the first chunk read from it until it has signed in (one that never
// does is cut when its time to sign in is up). Sockets that never sign in, however many and however
// often opened again, then take nothing from a player's share, and a chunk each at most of what
// the server reads while its budget is spent.
export function createReadingShares({ realtimeMessagesPerSecond, clock }: ReadingShares) {
  const server = createRateLimiter(serverBurstSeconds * realtimeMessagesPerSecond, realtimeMessagesPerSecond, clock);
  // Each held connection with what releases it once its share has refilled, in the order they were
  // held.
  const held = new Map<Duplex, () => void>();
  const signIns = new WeakMap<Duplex, () => void>();
  let signedIn = 0;
  let sweep: NodeJS.Timeout | undefined;
  const shareRate = () => realtimeMessagesPerSecond / Math.max(1, signedIn);

  function watch(socket: Duplex): ReadingShare {
    const reading = heldReading(socket);
    // An empty share refilled at no rate until the connection signs in, a full one from then on.
    let share = createShare(clock);
    let sharing = false;
    let closed = false;
    const rate = () => (sharing ? shareRate() : 0);
    socket.once("close", () => {
      closed = true;
      if (sharing) signedIn -= 1;
      held.delete(socket);
    });
    signIns.set(socket, () => {
      if (sharing || closed) return;
      sharing = true;
      signedIn += 1;
      share = createShare(clock);
    });
    let heldAt = 0;
    let heldMs = 0;
    // What piled up is handed on as the hold ends, and may hold the connection again.
    const release = () => {
      if (share.left(rate()) < 0) return;
      held.delete(socket);
      heldMs += clock() - heldAt;
      reading.release();
    };
    return {
      read(messages) {
        const shareRateNow = rate();
        server.takeIntoDebt(messages);
        share.take(messages, shareRateNow);
        // Reading more than its share while there is enough for all is no debt.
        if (server.left() >= 0) {
          share.forgive();
          return undefined;
        }
        const left = share.left(shareRateNow);
        if (left < -Math.max(mostOwedSeconds * shareRateNow, mostOwedMessages)) return "past their share of what the server reads";
        if (left < 0 && !held.has(socket)) {
          reading.hold();
          heldAt = clock();
          held.set(socket, release);
        }
        return undefined;
      },
      takeHeldMs() {
        const taken = heldMs;
        heldMs = 0;
        return taken;
      },
    };
  }

  return {
    watch,
    // From its sign-in on, a connection has its share of the server's reading.
    signedIn: (socket: Duplex) => signIns.get(socket)?.(),
    start(): void {
      sweep = setInterval(() => {
        for (const release of held.values()) release();
      }, releaseMs);
    },
    stop: () => clearInterval(sweep),
  };
}

// A connection's share, refilled at whatever rate the share is now, down into debt as it reads.
function createShare(clock: Clock) {
  // Full to begin with.
  let tokens = Infinity;
  let at = clock();
  const tokensAt = (now: number, rate: number) => Math.min(shareBurstSeconds * rate, tokens + ((now - at) / 1000) * rate);
  return {
    take(count: number, rate: number): void {
      const now = clock();
      tokens = tokensAt(now, rate) - count;
      at = now;
    },
    left: (rate: number) => tokensAt(clock(), rate),
    forgive(): void {
      tokens = Math.max(0, tokens);
    },
  };
}
