import { createRateLimiter, type Clock, type RateLimiter } from "./rateLimiter";

// How often the buckets of addresses gone quiet are dropped.
const sweepEveryMs = 60_000;

// A budget per client address: a burst of `perMinute`, refilled over a minute. A server open to
// more than loopback meets addresses without end, so a bucket that has refilled (and so equals a
// fresh one) is dropped at the next sweep.
export function createAddressLimiters(perMinute: number, clock: Clock) {
  const limiters = new Map<string, RateLimiter>();
  let sweptAt = clock();

  function sweep(now: number): void {
    if (now - sweptAt < sweepEveryMs) return;
    sweptAt = now;
    for (const [address, limiter] of limiters) {
      if (limiter.idle()) limiters.delete(address);
    }
  }

  function limiterOf(address: string): RateLimiter {
    sweep(clock());
    let limiter = limiters.get(address);
    if (limiter === undefined) {
      limiter = createRateLimiter(perMinute, perMinute / 60, clock);
      limiters.set(address, limiter);
    }
    return limiter;
  }

  return {
    take: (address: string): boolean => limiterOf(address).take(),
    // An address owes what its client cost the server past its budgets, and waits for it.
    takeIntoDebt: (address: string, count: number): void => limiterOf(address).takeIntoDebt(count),
    // Whether the address has nothing left of its budget now.
    spent: (address: string): boolean => (limiters.get(address)?.left() ?? perMinute) < 1,
    // How many addresses have a bucket.
    size: () => limiters.size,
  };
}
