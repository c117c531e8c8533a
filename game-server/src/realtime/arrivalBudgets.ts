import type { Duplex } from "node:stream";
import { createRateLimiter, type Clock } from "../limits/rateLimiter";
import { createFrameCounter } from "./frameCounter";
import type { ReadingShare } from "./readingShares";

export type ArrivalBudgets = { messagesPerSecond: number; bytesPerSecond: number; largestMessage: number; clock: Clock };

// Above its steady rate, a budget allows a burst of this many seconds' worth.
export const burstSeconds = 3;

// Counts what a client sends as the server reads it, messages of every kind (pings, pongs,
// packets before the handshake) and bytes alike. Tells why the client is past its budget, if it
// is, for each chunk read; `share` is told how many messages a chunk within budget held, and tells
// why the client is past what the server may read, if it is.
//
// While the server holds a connection back, what the client sends waits unread, and comes in one
// go once it reads again: the budgets then judge what the client sent, not when the server read
// it, so the time held is owed to the client on top of its burst, up to a second burst. No more:
// the kernel's buffers bound what piles up unread, so a longer hold would excuse any rate.
function arrivalBudgets({ messagesPerSecond, bytesPerSecond, largestMessage, clock }: ArrivalBudgets, share: ReadingShare) {
  const frames = createFrameCounter(largestMessage);
  const messages = createRateLimiter(burstSeconds * messagesPerSecond, messagesPerSecond, clock);
  const bytes = createRateLimiter(burstSeconds * bytesPerSecond, bytesPerSecond, clock);
  let messagesOwed = 0;
  let bytesOwed = 0;
  const excused = (owed: number, count: number) => Math.min(owed, count);
  function heldFor(milliseconds: number): void {
    const seconds = Math.min(burstSeconds, milliseconds / 1000);
    messagesOwed = Math.min(burstSeconds * messagesPerSecond, messagesOwed + seconds * messagesPerSecond);
    bytesOwed = Math.min(burstSeconds * bytesPerSecond, bytesOwed + seconds * bytesPerSecond);
  }
  return {
    overBudget(chunk: Uint8Array): string | undefined {
      heldFor(share.takeHeldMs());
      const bytesExcused = excused(bytesOwed, chunk.length);
      bytesOwed -= bytesExcused;
      if (!bytes.take(chunk.length - bytesExcused)) return "past their budget of bytes";
      const count = frames.count(chunk);
      const messagesExcused = excused(messagesOwed, count);
      messagesOwed -= messagesExcused;
      if (!messages.take(count - messagesExcused)) return "past their budget of messages";
      if (frames.oversized()) return "for a message too large";
      return share.read(count);
    },
  };
}

// Watches a WebSocket's TCP socket from its upgrade on; `over` is told once.
//
// A chunk is metered before any listener has it, and one past a budget, and all after it, reach
// none: the WebSocket layer would go on handling every frame it was given after the connection was
// cut, thousands for a chunk of a flood read after a hold.
export function meterArrivals(socket: Duplex, budgets: ArrivalBudgets, share: ReadingShare, over: (why: string) => void): void {
  const { overBudget } = arrivalBudgets(budgets, share);
  const emit = socket.emit.bind(socket);
  let cut = false;
  socket.emit = (event: string | symbol, ...args: unknown[]): boolean => {
    if (event !== "data") return emit(event, ...args);
    if (cut) return false;
    const why = overBudget(args[0] as Uint8Array);
    if (why === undefined) return emit(event, ...args);
    cut = true;
    over(why);
    return false;
  };
}
