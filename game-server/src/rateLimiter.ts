export type Clock = () => number;

export type RateLimiter = {
  take: () => boolean;
  // Refilled to its burst: the bucket remembers nothing a fresh one would not.
  idle: () => boolean;
};

// A token bucket: a burst of `burst` requests, refilled at `perSecond`.
export function createRateLimiter(burst: number, perSecond: number, clock: Clock): RateLimiter {
  let tokens = burst;
  let refilledAt = clock();
  const tokensAt = (now: number) => Math.min(burst, tokens + ((now - refilledAt) / 1000) * perSecond);
  return {
    take() {
      const now = clock();
      tokens = tokensAt(now);
      refilledAt = now;
      if (tokens < 1) return false;
      tokens -= 1;
      return true;
    },
    idle: () => tokensAt(clock()) >= burst,
  };
}
