import { setFlagsFromString } from "node:v8";
import { runInNewContext } from "node:vm";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createSpreadWork, promisesKept } from "../src/limits/spreadWork";

setFlagsFromString("--expose-gc");
const collectGarbage = runInNewContext("gc") as () => void;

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

  it.each([
    { label: "before the address's thousands have begun", before: 0 },
    { label: "while they are under way", before: 3 },
  ])("does another address's single job within a share of its coming $label", ({ before }) => {
    vi.useFakeTimers({ toFake: ["setImmediate", "clearImmediate"] });
    let clock = 0;
    const work = createSpreadWork(5, () => clock);
    const done: string[] = [];
    for (let index = 0; index < 2000; index += 1) {
      work.add(() => {
        done.push("flood");
        clock += 1;
      }, "10.0.0.1");
    }
    for (let turn = 0; turn < before; turn += 1) vi.runOnlyPendingTimers();

    work.add(() => done.push("member"), "10.0.0.2");
    vi.runOnlyPendingTimers();

    expect(done.indexOf("member")).toBeGreaterThan(0);
    expect(done.indexOf("member")).toBeLessThanOrEqual(5 * before + 5);
    vi.runAllTimers();
    expect(done).toHaveLength(2001);
  });

  it("lets go of each job once it has run, though more work keeps coming", async () => {
    vi.useFakeTimers({ toFake: ["setImmediate", "clearImmediate"] });
    let clock = 0;
    const work = createSpreadWork(5, () => clock);
    const handedOn: WeakRef<object>[] = [];
    const addJob = () => {
      // What a job keeps alive while it waits, as a socket whose end it hands on.
      const socket = { bytes: new Uint8Array(1024) };
      handedOn.push(new WeakRef(socket));
      work.add(() => {
        clock += socket.bytes.length > 0 ? 1 : 0;
      });
    };
    for (let index = 0; index < 20; index += 1) addJob();
    // Under steady load the queue is never empty: each turn brings new work.
    for (let turn = 0; turn < 4; turn += 1) {
      vi.runOnlyPendingTimers();
      addJob();
    }
    // A WeakRef holds its target until the task that read it is over.
    await new Promise((resolve) => setTimeout(resolve, 0));
    collectGarbage();

    expect(handedOn.slice(0, 20).filter((ref) => ref.deref() !== undefined)).toEqual([]);
  });
});
