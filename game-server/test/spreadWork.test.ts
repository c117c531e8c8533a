import { afterEach, describe, expect, it, vi } from "vitest";
import { createSpreadWork, promisesKept } from "../src/limits/spreadWork";

afterEach(() => {
  vi.useRealTimers();
});

describe("work spread over turns of the loop", () => {
  it("does a share at each turn, in order, until all is done", () => {
    vi.useFakeTimers({ toFake: ["setImmediate", "clearImmediate"] });
    let clock = 0;
    const work = createSpreadWork(5, () => clock);
    const done: number[] = [];
    // Each job takes a millisecond.
    for (let index = 0; index < 20; index += 1) {
      work.add(() => {
        done.push(index);
        clock += 1;
      });
    }
    expect(done).toEqual([]);

    vi.runOnlyPendingTimers();
    expect(done).toEqual([0, 1, 2, 3, 4]);
    vi.runAllTimers();
    expect(done).toEqual(Array.from({ length: 20 }, (_, index) => index));
  });

  it("times a job whose work goes on in promises with all of that work", async () => {
    let clock = 0;
    const done: number[] = [];
    const work = createSpreadWork(5, () => clock, promisesKept);
    // Each job takes a millisecond, but only once a promise it waits on is kept, two steps on.
    for (let index = 0; index < 8; index += 1) {
      work.add(() => {
        void Promise.resolve()
          .then(() => undefined)
          .then(() => {
            done.push(index);
            clock += 1;
          });
      });
    }
    // After the turn's share, and all that it left to be done in promises.
    const afterTurn = () => new Promise((resolve) => setImmediate(resolve));

    await afterTurn();
    expect(done).toEqual([0, 1, 2, 3, 4]);
    await afterTurn();
    expect(done).toEqual([0, 1, 2, 3, 4, 5, 6, 7]);
  });

  it("does what is left at once when told to finish, and takes new work after", () => {
    vi.useFakeTimers({ toFake: ["setImmediate", "clearImmediate"] });
    const work = createSpreadWork();
    const done: string[] = [];
    work.add(() => done.push("a"));
    work.add(() => done.push("b"));

    work.finish();
    work.add(() => done.push("c"));
    vi.runAllTimers();

    expect(done).toEqual(["a", "b", "c"]);
  });
});
