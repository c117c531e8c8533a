import fc from "fast-check";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createSpreadWork } from "../src/limits/spreadWork";

afterEach(() => {
  vi.useRealTimers();
});

const keys = ["10.0.0.1", "10.0.0.2", "10.0.0.3", "2001:db8::/64"];

// Jobs of some addresses, each taking so many milliseconds, come in batches between turns of the loop.
const batches = fc.array(
  fc.array(fc.record({ key: fc.constantFrom(...keys), costMs: fc.integer({ min: 0, max: 3 }) }), { maxLength: 60 }),
  { minLength: 1, maxLength: 12 },
);

describe("work spread over turns of the loop, from many addresses", () => {
  it("does every job once, each address's in order, and none behind more than a job of each other address for each of its own before it", () => {
    vi.useFakeTimers({ toFake: ["setImmediate", "clearImmediate"] });
    fc.assert(
      fc.property(batches, (arrivals) => {
        let clock = 0;
        const work = createSpreadWork(5, () => clock);
        const done: { key: string; index: number }[] = [];
        // For each job, how many of its own address's were waiting ahead of it, and how many jobs had run.
        const added: { key: string; ahead: number; runBefore: number }[] = [];
        const waitingOf = new Map<string, number>();
        for (const batch of arrivals) {
          for (const { key, costMs } of batch) {
            const index = added.length;
            added.push({ key, ahead: waitingOf.get(key) ?? 0, runBefore: done.length });
            waitingOf.set(key, (waitingOf.get(key) ?? 0) + 1);
            work.add(() => {
              done.push({ key, index });
              waitingOf.set(key, (waitingOf.get(key) ?? 0) - 1);
              clock += costMs;
            }, key);
          }
          vi.runOnlyPendingTimers();
        }
        vi.runAllTimers();

        expect(done.map(({ index }) => index).sort((a, b) => a - b)).toEqual(added.map((_, index) => index));
        for (const key of keys) {
          const own = done.filter((job) => job.key === key).map(({ index }) => index);
          expect(own).toEqual([...own].sort((a, b) => a - b));
        }
        const otherKeys = new Set(added.map(({ key }) => key)).size - 1;
        for (const [at, { key, index }] of done.entries()) {
          const { ahead, runBefore } = added[index] ?? { ahead: 0, runBefore: 0 };
          const othersMeanwhile = done.slice(runBefore, at).filter((job) => job.key !== key).length;
          expect(othersMeanwhile).toBeLessThanOrEqual((ahead + 1) * otherKeys);
        }
      }),
    );
  });
});
