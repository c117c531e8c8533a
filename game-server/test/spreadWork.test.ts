import { afterEach, describe, expect, it, vi } from "vitest";
import { createSpreadWork } from "../src/limits/spreadWork";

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

  it("with no time for a share, does a job a turn, whose promises are kept before the next", async () => {
    vi.useFakeTimers({ toFake: ["setImmediate", "clearImmediate"] });
    const work = createSpreadWork(0, () => 0);
    const done: string[] = [];
    for (const name of ["a", "b"]) {
      work.add(() => {
        done.push(name);
        void Promise.resolve().then(() => done.push(`${name} kept`));
      });
    }

    vi.runOnlyPendingTimers();
    await Promise.resolve();
    expect(done).toEqual(["a", "a kept"]);
    vi.runOnlyPendingTimers();
    await Promise.resolve();
    expect(done).toEqual(["a", "a kept", "b", "b kept"]);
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
