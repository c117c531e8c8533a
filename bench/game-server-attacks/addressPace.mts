// Spaces out what one address sends so that it stays inside a budget of the server's kind, a burst
// refilled at a steady rate: each wait ends when the next send is due. A pace stricter than the
// server's in both burst and rate is never refused for its rate by it.
export function createPace(burst: number, perSecond: number) {
  const intervalMs = 1000 / perSecond;
  const toleranceMs = (burst - 1) * intervalMs;
  // When the next send would be due had every send so far come at the steady rate.
  let steadyAt = 0;
  return {
    wait(): Promise<void> {
      const now = performance.now();
      const sendAt = Math.max(now, steadyAt - toleranceMs);
      steadyAt = Math.max(steadyAt, sendAt) + intervalMs;
      return sendAt <= now ? Promise.resolve() : new Promise((resolve) => setTimeout(resolve, sendAt - now));
    },
  };
}

// Inside an address's 600 realtime handshakes a minute.
export const handshakePace = () => createPace(300, 9);

export type Pace = ReturnType<typeof createPace>;

// Inside an address's REST budget of 120 requests a minute: its steady rate from the first request
// on, which the server's budget, full at the start, never runs short of.
export const steadyRestPace = () => createPace(1, 2);

// Inside the same budget, its burst spent at once first.
export const burstRestPace = () => createPace(110, 1.9);
