import type { Duplex } from "node:stream";
import { createRateLimiter, type Clock } from "../limits/rateLimiter";
import { createFrameCounter } from "./frameCounter";

export type ArrivalBudgets = { messagesPerSecond: number; bytesPerSecond: number; largestMessage: number; clock: Clock };

// Above its steady rate, a budget allows a burst of this many seconds' worth.
export const burstSeconds = 3;

// Counts what a client sends as the server reads it, messages of every kind (pings, pongs,
// packets before the handshake) and bytes alike. Tells why the client is past its budget, if it
// is, for each chunk read; `read` is told how many messages a chunk within budget held.
//
// While the server holds a connection back, what the client sends waits unread, and comes in one
// go once it reads again: the budgets then judge what the client sent, not when the server read
// it, so the time held is owed to the client on top of its burst.
function arrivalBudgets({ messagesPerSecond, bytesPerSecond, largestMessage, clock }: ArrivalBudgets, read: (messages: number) => void) {
  const frames = createFrameCounter(largestMessage);
  const messages = createRateLimiter(burstSeconds * messagesPerSecond, messagesPerSecond, clock);
  const bytes = createRateLimiter(burstSeconds * bytesPerSecond, bytesPerSecond, clock);
  let messagesOwed = 0;
  let bytesOwed = 0;
  const excused = (owed: number, count: number) => Math.min(owed, count);
  return {
    overBudget(chunk: Uint8Array): string | undefined {
      const bytesExcused = excused(bytesOwed, chunk.length);
      bytesOwed -= bytesExcused;
      if (!bytes.take(chunk.length - bytesExcused)) return "past their budget of bytes";
      const count = frames.count(chunk);
      const messagesExcused = excused(messagesOwed, count);
      messagesOwed -= messagesExcused;
      if (!messages.take(count - messagesExcused)) return "past their budget of messages";
      if (frames.oversized()) return "for a message too large";
      read(count);
      return undefined;
    },
    heldFor(milliseconds: number): void {
      messagesOwed += (milliseconds / 1000) * messagesPerSecond;
      bytesOwed += (milliseconds / 1000) * bytesPerSecond;
    },
  };
}

// Watches a WebSocket's TCP socket from its upgrade on; `over` is told once. Returns what is to
// be told each time the server has held the connection back.
export function meterArrivals(
  socket: Duplex,
  budgets: ArrivalBudgets,
  over: (why: string) => void,
  read: (messages: number) => void,
): (heldMs: number) => void {
  const { overBudget, heldFor } = arrivalBudgets(budgets, read);
  const onData = (chunk: Buffer) => {
    const why = overBudget(chunk);
    if (why === undefined) return;
    socket.off("data", onData);
    over(why);
  };
  socket.on("data", onData);
  return heldFor;
}
