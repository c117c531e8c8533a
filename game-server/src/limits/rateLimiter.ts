export type Clock = () => number;

export type RateLimiter = {
  // Takes `count` tokens, or none when fewer are left.
  take: (count?: number) => boolean;
  // Refilled to its burst: the bucket remembers nothing a fresh one would not.
  idle: () => boolean;
  // The tokens there are now.
  left: () => number;
  // Takes `count` tokens whether or not there are so many, down to a burst's worth owed.
  takeIntoDebt: (count: number) => void;
};

// A token bucket: a burst of `burst` tokens, refilled at `perSecond`.
export function createRateLimiter(burst: number, perSecond: number, clock: Clock): RateLimiter {
  let tokens = burst;
  let refilledAt = clock();
  const tokensAt = (now: number) => Math.min(burst, tokens + ((now - refilledAt) / 1000) * perSecond);
  return {
    take(count = 1) {
      const now = clock();
      tokens = tokensAt(now);
      refilledAt = now;
      if (tokens < count) return false;
      tokens -= count;
      return true;
    },
    idle: () => tokensAt(clock()) >= burst,
    left: () => tokensAt(clock()),
    takeIntoDebt(count) {
      const now = clock();
      tokens = Math.max(-burst, tokensAt(now) - count);
      refilledAt = now;
    },
  };
}
