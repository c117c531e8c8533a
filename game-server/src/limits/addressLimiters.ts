import { bucketRules, type Bucket, type Clock } from "./rateLimiter";

// How often the buckets of addresses gone quiet are dropped, and how many of them each request
// looks at meanwhile: a sweep of them all in one go held the loop up for tens of milliseconds.
const sweepEveryMs = 60_000;
const sweptPerRequest = 16;

// How many of the oldest buckets are weighed when one must go to make room for a new address.
const weighedForRoom = 8;

// A budget per client address: a burst of `perMinute`, refilled over a minute. A server open to
// more than loopback meets addresses without end, so a bucket that has refilled (and so equals a
// fresh one) is dropped by the next sweep, and no more than `addressesKept` are kept at once.
// Past that, a new address takes the place of the fullest of the oldest few: a bucket nearest to
// a fresh one gives least away when it is forgotten, so a flood of new addresses cannot have the
// server forget what a spent address owes.
export function createAddressLimiters(perMinute: number, clock: Clock, addressesKept: number) {
  const rules = bucketRules(perMinute, perMinute / 60);
  const buckets = new Map<string, Bucket>();
  let sweptAt = clock();
  let sweeping: Iterator<[string, Bucket]> | undefined;

  function sweep(now: number): void {
    if (sweeping === undefined) {
      if (now - sweptAt < sweepEveryMs) return;
      sweptAt = now;
      sweeping = buckets.entries();
    }
    for (let looked = 0; looked < sweptPerRequest; looked += 1) {
      const next = sweeping.next();
      if (next.done === true) {
        sweeping = undefined;
        return;
      }
      const [address, bucket] = next.value;
      if (rules.tokensAt(bucket, now) >= rules.burst) buckets.delete(address);
    }
  }

  // The buckets weighed and kept go to the back, so that the next weighing looks at others.
  function makeRoom(now: number): void {
    const weighed: [string, Bucket][] = [];
    for (const entry of buckets) {
      weighed.push(entry);
      if (weighed.length === weighedForRoom) break;
    }
    const fullest = weighed.reduce((best, entry) => (rules.tokensAt(entry[1], now) > rules.tokensAt(best[1], now) ? entry : best));
    for (const [address, bucket] of weighed) {
      buckets.delete(address);
      if (bucket !== fullest[1]) buckets.set(address, bucket);
    }
  }

  function bucketOf(address: string, now: number): Bucket {
    sweep(now);
    let bucket = buckets.get(address);
    if (bucket === undefined) {
      if (buckets.size >= addressesKept) makeRoom(now);
      bucket = rules.fresh(now);
      buckets.set(address, bucket);
    }
    return bucket;
  }

  return {
    take(address: string): boolean {
      const now = clock();
      return rules.take(bucketOf(address, now), now);
    },
    // An address owes what its client cost the server past its budgets, and waits for it.
    takeIntoDebt(address: string, count: number): void {
      const now = clock();
      rules.takeIntoDebt(bucketOf(address, now), now, count);
    },
    // Whether the address has nothing left of its budget now.
    spent(address: string): boolean {
      const bucket = buckets.get(address);
      return bucket !== undefined && rules.tokensAt(bucket, clock()) < 1;
    },
    // How many addresses have a bucket.
    size: () => buckets.size,
  };
}
