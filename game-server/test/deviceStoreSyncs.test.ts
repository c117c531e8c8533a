import { describe, expect, it } from "vitest";
import { openDevicesInMemory } from "../src/devices/deviceDatabase";
import { deviceStore } from "../src/devices/deviceStore";

// A store whose syncs to the disk each wait until the test ends them, one way or the other.
function storeWithHeldSyncs() {
  const syncs: { succeed: () => void; fail: (error: Error) => void }[] = [];
  const lines: string[] = [];
  const store = deviceStore(
    openDevicesInMemory(),
    (line) => void lines.push(line),
    () => new Promise<void>((succeed, fail) => void syncs.push({ succeed, fail })),
  );
  let count = 0;
  // Each insert's answer, undefined until it settles.
  const answers: (boolean | undefined)[] = [];
  const insert = () => {
    const index = count;
    count += 1;
    void store.insert({ id: `device-${index}`, nickname: `기기 ${index}`, secretDigest: Buffer.alloc(32, index) }).then((kept) => {
      answers[index] = kept;
    });
    answers[index] = undefined;
  };
  const sync = (index: number) => {
    const held = syncs[index];
    if (held === undefined) throw new Error(`sync ${index} never began`);
    return held;
  };
  return { store, syncs, sync, insert, answers, lines };
}

// Lets every settled promise's callbacks run.
const settle = () => new Promise((resolve) => setImmediate(resolve));

describe("the device store's syncs to the disk", () => {
  it("run one at a time, the commits made during one waiting together for the next", async () => {
    const { syncs, sync, insert, answers } = storeWithHeldSyncs();
    for (let index = 0; index < 100; index += 1) insert();
    await settle();
    expect(syncs).toHaveLength(1);

    sync(0).succeed();
    await settle();
    expect(syncs).toHaveLength(2);
    expect(answers.filter((kept) => kept === undefined)).toHaveLength(99);

    // Made while the second sync runs, so that sync may not have covered it.
    insert();
    sync(1).succeed();
    await settle();
    expect(syncs).toHaveLength(3);
    expect(answers.slice(0, 100)).toEqual(Array(100).fill(true));
    expect(answers[100]).toBeUndefined();

    sync(2).succeed();
    await settle();
    expect(answers[100]).toBe(true);
    expect(syncs).toHaveLength(3);
  });

  it("fail exactly the registrations a failed sync covered, and the next ones go on", async () => {
    const { sync, insert, answers, lines } = storeWithHeldSyncs();
    insert();
    insert();
    await settle();
    sync(0).succeed();
    await settle();
    insert();
    sync(1).fail(new Error("EIO: i/o error, fsync"));
    await settle();

    expect(answers).toEqual([true, false, undefined]);
    expect(lines).toEqual(["could not save device device-1: Error: EIO: i/o error, fsync"]);
    sync(2).succeed();
    await settle();
    expect(answers).toEqual([true, false, true]);
  });

  it("fail the registrations of a sync that throws, and the next ones go on", async () => {
    const lines: string[] = [];
    let syncs = 0;
    const store = deviceStore(openDevicesInMemory(), (line) => void lines.push(line), () => {
      syncs += 1;
      if (syncs === 1) throw new Error("the journal is gone");
      return Promise.resolve();
    });
    const device = (id: string) => ({ id, nickname: "하나", secretDigest: Buffer.alloc(32) });

    expect(await Promise.all([store.insert(device("first")), store.insert(device("second"))])).toEqual([false, true]);
    expect(lines).toEqual(["could not save device first: Error: the journal is gone"]);
  });
});
