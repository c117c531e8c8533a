export type Clock = () => number;

export type RateLimiter = {
  // Takes `count` tokens, or none when fewer are left.
  take: (count?: number) => boolean;
  // The tokens there are now.
  left: () => number;
  // Takes `count` tokens whether or not there are so many, down to a burst's worth owed.
  takeIntoDebt: (count: number) => void;
};

// What one token bucket holds; its burst and rate are its rules', so that a map of many buckets
// keeps two numbers for each.
export type Bucket = { tokens: number; refilledAt: number };

// Token buckets of a burst of `burst` tokens, refilled at `perSecond`.
export function bucketRules(burst: number, perSecond: number) {
  const tokensAt = (bucket: Bucket, now: number) => Math.min(burst, bucket.tokens + ((now - bucket.refilledAt) / 1000) * perSecond);
  return {
    burst,
    fresh: (now: number): Bucket => ({ tokens: burst, refilledAt: now }),
    tokensAt,
    take(bucket: Bucket, now: number, count = 1): boolean {
      bucket.tokens = tokensAt(bucket, now);
      bucket.refilledAt = now;
      if (bucket.tokens < count) return false;
      bucket.tokens -= count;
      return true;
    },
    takeIntoDebt(bucket: Bucket, now: number, count: number): void {
      bucket.tokens = Math.max(-burst, tokensAt(bucket, now) - count);
      bucket.refilledAt = now;
    },
  };
}

// A token bucket of its own: a burst of `burst` tokens, refilled at `perSecond`.
export function createRateLimiter(burst: number, perSecond: number, clock: Clock): RateLimiter {
  const rules = bucketRules(burst, perSecond);
  const bucket = rules.fresh(clock());
  return {
    take: (count = 1) => rules.take(bucket, clock(), count),
    left: () => rules.tokensAt(bucket, clock()),
    takeIntoDebt: (count) => rules.takeIntoDebt(bucket, clock(), count),
  };
}
