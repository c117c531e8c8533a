import { describe, expect, it } from "vitest";
import type { LocalCommand } from "../game/localCommand";
import type { ActionKind, Movement } from "../game/records";
import { createLocalSession } from "./localSession";
import type { Scene } from "./scene";

function start(width = 1000, height = 600) {
  const scenes: Scene[] = [];
  let stalls = 0;
  const session = createLocalSession(width, height, (scene) => scenes.push(scene), () => (stalls += 1));
  return { session, scenes, stalls: () => stalls };
}

function play(seq: number): LocalCommand {
  return { kind: "play", seq, movement: { x: 0, y: 0 } };
}

function work(seq: number): LocalCommand {
  return { kind: "work", seq, movement: { x: 0, y: 0 } };
}

const stop: LocalCommand = "stop";

function input(seq: number, movement: Movement, action?: ActionKind): LocalCommand {
  return action === undefined ? { kind: "input", seq, movement } : { kind: "input", seq, movement, action };
}

function host(session: ReturnType<typeof start>["session"]) {
  const found = session.world.players.find((player) => player.id === "host");
  if (found === undefined) throw new Error("no host");
  return found;
}

function motions(scene: Scene | undefined): string[] {
  return scene?.characters.map((character) => character.motion.kind) ?? [];
}

describe("createLocalSession", () => {
  it("raises a small surface to a 320 × 200 arena with the two facing each other", () => {
    const { session, scenes } = start(100, 100);
    expect(session.world.bounds).toEqual({ width: 320, height: 200 });
    expect(session.world.players.map((player) => [player.id, player.position, player.facing])).toEqual([
      ["host", { x: 88, y: 100 }, { x: 1, y: 0 }],
      ["guest", { x: 232, y: 100 }, { x: -1, y: 0 }],
    ]);
    expect(scenes).toHaveLength(1);
    expect(scenes[0]?.characters.map((character) => [character.id, character.skin, character.motion.kind])).toEqual([
      ["host", "mochi", "idle"],
      ["guest", "mint", "idle"],
    ]);
    expect(session.playing).toBe(false);
  });

  it("runs no step on the first clock reading and reports alpha 0 while playing", () => {
    const { session } = start();
    session.command(play(1));
    expect(session.advanceTime(5000)).toEqual({ previous: session.world.players, alpha: 0 });
    expect(session.world.tick).toBe(0);
  });

  it.each([
    { label: "no time", gapMs: 0, steps: 0, alpha: 0, stalls: 0, playing: true },
    { label: "two ticks and a bit", gapMs: 120, steps: 2, alpha: 0.4, stalls: 0, playing: true },
    { label: "five whole ticks, the longest gap that is no stall", gapMs: 250, steps: 5, alpha: 0, stalls: 0, playing: true },
    { label: "a stall", gapMs: 300, steps: 5, alpha: undefined, stalls: 1, playing: false },
  ])("a gap of $gapMs ms: $label", ({ gapMs, steps, alpha, stalls, playing }) => {
    const { session, stalls: stallCount } = start();
    session.command(play(1));
    session.command(input(2, { x: 1, y: 0 }));
    session.advanceTime(1000);
    const hint = session.advanceTime(1000 + gapMs);
    expect(session.world.tick).toBe(steps);
    expect(hint?.alpha).toBe(alpha);
    expect(stallCount()).toBe(stalls);
    expect(session.playing).toBe(playing);
    // A stall replays its ticks without input: the host stays where it stood.
    const walked = playing ? steps * 12 : 0;
    expect(host(session).position.x).toBe(500 - 72 + walked);
  });

  it("hands the players before the last step to the renderer", () => {
    const { session } = start();
    session.command(play(1));
    session.command(input(2, { x: 1, y: 0 }));
    session.advanceTime(0);
    session.advanceTime(60);
    const hint = session.advanceTime(110);
    expect(session.world.tick).toBe(2);
    expect(hint?.previous[0]?.position.x).toBe(428 + 12);
    expect(hint?.alpha).toBeCloseTo(0.2);
  });

  it("runs no step while the clock stands or goes back, and counts on from the earlier reading", () => {
    const { session } = start();
    session.advanceTime(1000);
    session.advanceTime(1000);
    session.advanceTime(900);
    expect(session.world.tick).toBe(0);
    session.advanceTime(950);
    expect(session.world.tick).toBe(1);
  });

  it("refuses a clock reading that is not finite and changes nothing", () => {
    const { session } = start();
    session.command(play(1));
    session.advanceTime(1000);
    expect(() => session.advanceTime(Number.NaN)).toThrow("Invalid local clock");
    expect(() => session.advanceTime(Number.POSITIVE_INFINITY)).toThrow("Invalid local clock");
    expect(session.advanceTime(1050)?.alpha).toBe(0);
    expect(session.world.tick).toBe(1);
  });

  it("keeps advancing the world while idle", () => {
    const { session } = start();
    session.command(play(1));
    session.command(input(2, { x: 0, y: 0 }, "stone"));
    session.advanceTime(0);
    session.advanceTime(50);
    session.command({ kind: "work", seq: 3, movement: { x: 0, y: 0 } });
    expect(session.advanceTime(100)).toBeUndefined();
    expect(session.world.projectiles[0]?.position.x).toBe(428 + 65);
  });

  describe("sequence numbers", () => {
    it.each([
      { label: "input before play", commands: [input(5, { x: 1, y: 0 })], moves: false },
      { label: "input after play with the same seq", commands: [play(10), input(10, { x: 1, y: 0 })], moves: false },
      { label: "input after play with the next seq", commands: [play(10), input(11, { x: 1, y: 0 })], moves: true },
      { label: "old input after a newer one", commands: [play(1), input(3, { x: 1, y: 0 }), input(2, { x: -1, y: 0 })], moves: true },
      {
        label: "work keeps the seq, so an old input stays ignored after replay",
        commands: [play(10), input(11, { x: -1, y: 0 }), work(12), play(4), input(5, { x: 1, y: 0 })],
        moves: true,
      },
      {
        label: "stop ends play, so input after it is ignored",
        commands: [stop, input(20, { x: 1, y: 0 })],
        moves: false,
      },
      {
        label: "a later play may lower the seq",
        commands: [play(10), input(11, { x: -1, y: 0 }), stop, play(2), input(3, { x: 1, y: 0 })],
        moves: true,
      },
      {
        label: "work then input with a higher seq is ignored",
        commands: [play(10), work(11), input(12, { x: 1, y: 0 })],
        moves: false,
      },
    ])("$label", ({ commands, moves }) => {
      const { session } = start();
      for (const command of commands) session.command(command);
      session.advanceTime(0);
      session.advanceTime(50);
      expect(host(session).position.x).toBe(moves ? 440 : 428);
    });
  });

  describe("actions and movement", () => {
    it("strikes with a pending melee even after a movement-only input, and only once", () => {
      const { session } = start();
      session.command(play(1));
      session.command(input(2, { x: 1, y: 0 }, "melee"));
      session.command(input(3, { x: 1, y: 0 }));
      session.advanceTime(0);
      session.advanceTime(50);
      expect(host(session).lastAction).toEqual({ kind: "melee", tick: 1 });
      session.advanceTime(100);
      session.advanceTime(300);
      expect(host(session).lastAction).toEqual({ kind: "melee", tick: 1 });
      expect(host(session).position.x).toBe(428 + 6 * 12);
    });

    it("throws only the stone when a stone input follows a melee before the step", () => {
      const { session } = start();
      session.command(play(1));
      session.command(input(2, { x: 0, y: 0 }, "melee"));
      session.command(input(3, { x: 0, y: 0 }, "stone"));
      session.advanceTime(0);
      session.advanceTime(50);
      expect(host(session).lastAction).toEqual({ kind: "stone", tick: 1 });
      expect(host(session).meleeReadyAtTick).toBe(0);
      expect(session.world.projectiles).toHaveLength(1);
    });

    it("drops the pending action and movement when play restarts", () => {
      const { session } = start();
      session.command(play(1));
      session.command(input(2, { x: 1, y: 0 }, "melee"));
      session.command(play(3));
      session.advanceTime(0);
      session.advanceTime(50);
      expect(host(session).lastAction).toBeNull();
      expect(host(session).position.x).toBe(428);
    });
  });

  describe("place", () => {
    it.each([
      { label: "inside the arena", to: { x: 300, y: 150 }, at: { x: 300, y: 150 } },
      { label: "past the top left", to: { x: -50, y: -1 }, at: { x: 24, y: 24 } },
      { label: "past the bottom right", to: { x: 5000, y: 900 }, at: { x: 976, y: 576 } },
    ])("moves a character $label", ({ to, at }) => {
      const { session, scenes } = start();
      session.place("guest", to);
      expect(session.world.players[1]?.position).toEqual(at);
      expect(session.world.tick).toBe(0);
      expect(motions(scenes.at(-1))).toEqual(["idle", "walk"]);
    });

    it.each([
      { label: "while playing", prepare: (s: ReturnType<typeof start>["session"]) => s.command(play(1)), id: "guest", to: { x: 300, y: 150 } },
      { label: "with a coordinate that is not finite", prepare: () => undefined, id: "guest", to: { x: Number.NaN, y: 150 } },
      { label: "of an unknown id", prepare: () => undefined, id: "nobody", to: { x: 300, y: 150 } },
    ])("does nothing $label", ({ prepare, id, to }) => {
      const { session, scenes } = start();
      prepare(session);
      const before = session.world;
      session.place(id, to);
      expect(session.world).toBe(before);
      expect(scenes).toHaveLength(1);
    });

    it("leaves a stunned character where it is", () => {
      const { session } = start();
      session.place("host", { x: 440, y: 300 });
      session.place("guest", { x: 500, y: 300 });
      session.command(play(1));
      session.command(input(2, { x: 0, y: 0 }, "melee"));
      session.advanceTime(0);
      session.advanceTime(50);
      session.command(stop);
      const guest = session.world.players[1];
      expect(session.world.tick).toBeLessThan(guest?.stunnedUntilTick ?? 0);
      session.place("guest", { x: 100, y: 100 });
      expect(session.world.players[1]).toBe(guest);
    });
  });

  describe("scenes", () => {
    it("resume hands out the scene again even when nothing changed", () => {
      const { session, scenes } = start();
      session.resume();
      expect(scenes).toHaveLength(2);
      expect(scenes[1]).toEqual(scenes[0]);
    });

    it("pause forgets the clock, so the next reading runs no step", () => {
      const { session, scenes } = start();
      session.command(play(1));
      session.advanceTime(0);
      session.pause();
      expect(session.playing).toBe(false);
      expect(session.advanceTime(200)).toBeUndefined();
      expect(session.world.tick).toBe(0);
      expect(scenes).toHaveLength(1);
    });

    it("setSkin with the same skin hands out a scene only when a motion changes", () => {
      const { session, scenes } = start();
      session.setSkin("mochi");
      expect(scenes).toHaveLength(1);
      session.command(play(1));
      session.command(input(2, { x: 1, y: 0 }));
      session.advanceTime(0);
      session.advanceTime(50);
      expect(motions(scenes.at(-1))).toEqual(["walk", "idle"]);
      session.command(stop);
      session.setSkin("mochi");
      expect(scenes).toHaveLength(3);
      expect(motions(scenes.at(-1))).toEqual(["idle", "idle"]);
    });

    it("setSkin dresses only the host", () => {
      const { session, scenes } = start();
      session.setSkin("berry");
      expect(scenes.at(-1)?.characters.map((character) => character.skin)).toEqual(["berry", "mint"]);
    });

    it("hands out no scene for a step that changes nothing drawn", () => {
      const { session, scenes } = start();
      session.advanceTime(0);
      session.advanceTime(250);
      expect(session.world.tick).toBe(5);
      expect(scenes).toHaveLength(1);
    });
  });
});
