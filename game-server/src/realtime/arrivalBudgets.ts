import type { Duplex } from "node:stream";
import { createRateLimiter, type Clock } from "../limits/rateLimiter";
import { createFrameCounter } from "./frameCounter";

export type ArrivalBudgets = { messagesPerSecond: number; bytesPerSecond: number; largestMessage: number; clock: Clock };

// Above its steady rate, a budget allows a burst of this many seconds' worth.
export const burstSeconds = 3;

// Counts what a client sends as the server reads it, messages of every kind (pings, pongs,
// packets before the handshake) and bytes alike. Returns why the client is past its budget, if
// it is, for each chunk read.
function arrivalBudgets({ messagesPerSecond, bytesPerSecond, largestMessage, clock }: ArrivalBudgets) {
  const frames = createFrameCounter(largestMessage);
  const messages = createRateLimiter(burstSeconds * messagesPerSecond, messagesPerSecond, clock);
  const bytes = createRateLimiter(burstSeconds * bytesPerSecond, bytesPerSecond, clock);
  return (chunk: Uint8Array): string | undefined => {
    if (!bytes.take(chunk.length)) return "past their budget of bytes";
    if (!messages.take(frames.count(chunk))) return "past their budget of messages";
    if (frames.oversized()) return "for a message too large";
    return undefined;
  };
}

// Watches a WebSocket's TCP socket from its upgrade on; `over` is told once.
export function meterArrivals(socket: Duplex, budgets: ArrivalBudgets, over: (why: string) => void): void {
  const overBudget = arrivalBudgets(budgets);
  const onData = (chunk: Buffer) => {
    const why = overBudget(chunk);
    if (why === undefined) return;
    socket.off("data", onData);
    over(why);
  };
  socket.on("data", onData);
}
