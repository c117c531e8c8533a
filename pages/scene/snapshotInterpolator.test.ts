import { describe, expect, it } from "vitest";
import type { ChatLine } from "../game";
import { ana, at, ben, snapshot, worldB } from "../game/testing/snapshots";
import type { Scene } from "./scene";
import { createSnapshotInterpolator } from "./snapshotInterpolator";
import { createFakeFrameClock } from "./testing/fakeFrameClock";

function start() {
  const clock = createFakeFrameClock(1000);
  const scenes: Scene[] = [];
  const interpolator = createSnapshotInterpolator((scene) => scenes.push(scene), clock);
  return { clock, scenes, interpolator };
}

function xs(scene: Scene | undefined): number[] {
  return scene?.characters.map((character) => character.position.x) ?? [];
}

function line(updatedAt: number, current = "안녕"): ChatLine {
  return { playerId: ana, current, previous: "", updatedAt };
}

describe("createSnapshotInterpolator", () => {
  it("shows the first snapshot at its own positions without animation frames", () => {
    const { clock, scenes, interpolator } = start();
    interpolator.receive(snapshot());
    expect(scenes.map(xs)).toEqual([[100, 300]]);
    expect(clock.pending).toBe(0);
  });

  it("spreads a three-tick gap over one tick's 50 ms", () => {
    const { clock, scenes, interpolator } = start();
    interpolator.receive(snapshot({ tick: 10 }));
    interpolator.receive(snapshot({ tick: 13, players: [at(ana, 200), at(ben, 300)] }));
    expect(xs(scenes.at(-1))).toEqual([100, 300]);
    clock.runFrame(1025);
    expect(xs(scenes.at(-1))).toEqual([150, 300]);
    expect(scenes.at(-1)?.characters[0]?.motion.kind).toBe("walk");
    clock.runFrame(1050);
    expect(xs(scenes.at(-1))).toEqual([200, 300]);
    expect(clock.pending).toBe(0);
  });

  it("drops an older tick of the same world and leaves the running move alone", () => {
    const { clock, scenes, interpolator } = start();
    interpolator.receive(snapshot({ tick: 10 }));
    interpolator.receive(snapshot({ tick: 11, players: [at(ana, 200), at(ben, 300)] }));
    const count = scenes.length;
    interpolator.receive(snapshot({ tick: 9, players: [at(ana, 900), at(ben, 900)] }));
    expect(scenes).toHaveLength(count);
    clock.runFrame(1050);
    expect(xs(scenes.at(-1))).toEqual([200, 300]);
  });

  it("ends a running move within 1 ms when the same tick comes again", () => {
    const { clock, scenes, interpolator } = start();
    interpolator.receive(snapshot({ tick: 10 }));
    interpolator.receive(snapshot({ tick: 11, players: [at(ana, 200), at(ben, 300)] }));
    clock.time = 1010;
    interpolator.receive(snapshot({ tick: 11, players: [at(ana, 220), at(ben, 300)] }));
    clock.runFrame(1011);
    expect(xs(scenes.at(-1))).toEqual([220, 300]);
    expect(clock.pending).toBe(0);
  });

  it("jumps straight to the positions of a new world, even with a smaller tick", () => {
    const { clock, scenes, interpolator } = start();
    interpolator.receive(snapshot({ tick: 50 }));
    interpolator.receive(snapshot({ worldId: worldB, tick: 1, players: [at(ana, 500), at(ben, 600)] }));
    expect(xs(scenes.at(-1))).toEqual([500, 600]);
    expect(clock.pending).toBe(0);
  });

  it("draws a newcomer at once and forgets a player who left", () => {
    const { clock, scenes, interpolator } = start();
    interpolator.receive(snapshot({ tick: 10, players: [at(ana, 100)] }));
    interpolator.receive(snapshot({ tick: 11, players: [at(ana, 200), at(ben, 300)] }));
    clock.runFrame(1025);
    expect(xs(scenes.at(-1))).toEqual([150, 300]);
    interpolator.receive(snapshot({ tick: 12, players: [at(ben, 300)] }));
    expect(scenes.at(-1)?.characters.map((character) => character.id)).toEqual([ben]);
  });

  it("hands over no second scene for the same snapshot", () => {
    const { scenes, interpolator } = start();
    const same = snapshot();
    interpolator.receive(same);
    interpolator.receive(same);
    expect(scenes).toHaveLength(1);
  });

  it("draws a repeated player id once and moves it by its first entry", () => {
    const { clock, scenes, interpolator } = start();
    interpolator.receive(snapshot({ tick: 10, players: [at(ana, 100), at(ana, 800)] }));
    interpolator.receive(snapshot({ tick: 11, players: [at(ana, 200), at(ana, 900)] }));
    clock.runFrame(1025);
    expect(scenes.map((scene) => scene.characters.length)).toEqual([1, 1, 1]);
    expect(xs(scenes.at(-1))).toEqual([150]);
  });

  describe("chat", () => {
    it.each([
      { label: "fresh", atMs: 4999, chat: { current: "안녕", previous: "", opacity: 1 } },
      { label: "faded at 5 s", atMs: 5000, chat: { current: "안녕", previous: "", opacity: 0.5 } },
      { label: "still faded", atMs: 7999, chat: { current: "안녕", previous: "", opacity: 0.5 } },
      { label: "gone at 8 s", atMs: 8000, chat: undefined },
    ])("a line that keeps its revision is $label", ({ atMs, chat }) => {
      const { clock, scenes, interpolator } = start();
      interpolator.receive(snapshot({ chats: [line(7)] }));
      clock.time = 1000 + atMs;
      interpolator.receive(snapshot({ chats: [line(7)] }));
      expect(scenes.at(-1)?.characters[0]?.chat).toEqual(chat);
    });

    it("shows a new revision at full opacity again", () => {
      const { clock, scenes, interpolator } = start();
      interpolator.receive(snapshot({ chats: [line(7)] }));
      clock.time = 9000;
      interpolator.receive(snapshot({ chats: [line(8, "또 안녕")] }));
      expect(scenes.at(-1)?.characters[0]?.chat).toEqual({ current: "또 안녕", previous: "", opacity: 1 });
    });

    it("forgets the age of a line that left the chats", () => {
      const { clock, scenes, interpolator } = start();
      interpolator.receive(snapshot({ chats: [line(7)] }));
      clock.time = 3000;
      interpolator.receive(snapshot({ chats: [] }));
      clock.time = 7000;
      interpolator.receive(snapshot({ chats: [line(7)] }));
      expect(scenes.at(-1)?.characters[0]?.chat?.opacity).toBe(1);
    });

    it("keeps chat ages through a dropped snapshot", () => {
      const { clock, scenes, interpolator } = start();
      interpolator.receive(snapshot({ tick: 10, chats: [line(7)] }));
      clock.time = 6500;
      interpolator.receive(snapshot({ tick: 9, chats: [line(8)] }));
      interpolator.receive(snapshot({ tick: 10, chats: [line(7)] }));
      expect(scenes.at(-1)?.characters[0]?.chat?.opacity).toBe(0.5);
    });
  });

  describe("dispose", () => {
    it("cancels the pending frame and starts afresh", () => {
      const { clock, scenes, interpolator } = start();
      interpolator.receive(snapshot({ tick: 10 }));
      interpolator.receive(snapshot({ tick: 11, players: [at(ana, 200), at(ben, 300)] }));
      expect(clock.pending).toBe(1);
      interpolator.dispose();
      expect(clock.pending).toBe(0);
      const count = scenes.length;
      interpolator.receive(snapshot({ tick: 5, players: [at(ana, 400), at(ben, 300)] }));
      expect(scenes).toHaveLength(count + 1);
      expect(xs(scenes.at(-1))).toEqual([400, 300]);
      expect(clock.pending).toBe(0);
    });
  });
});
