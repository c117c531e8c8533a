export type Clock = () => number;

export type RateLimiter = { take: () => boolean };

// A token bucket: a burst of `burst` requests, refilled at `perSecond`.
export function createRateLimiter(burst: number, perSecond: number, clock: Clock): RateLimiter {
  let tokens = burst;
  let refilledAt = clock();
  return {
    take() {
      const now = clock();
      tokens = Math.min(burst, tokens + ((now - refilledAt) / 1000) * perSecond);
      refilledAt = now;
      if (tokens < 1) return false;
      tokens -= 1;
      return true;
    },
  };
}
