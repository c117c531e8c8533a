import { describe, expect, it } from "vitest";
import type { Movement } from "./records";
import type { PlayerInput, SimulatedPlayer } from "./simulation";
import { stepWorld } from "./stepWorld";
import { expectRangeError } from "./testing/expectRangeError";
import { frozenWorld, localRules, peacefulRules, player } from "./testing/worlds";

const still: Movement = { x: 0, y: 0 };
const diagonal = 12 * Math.SQRT1_2;

describe("stepWorld movement", () => {
  it.each([
    {
      label: "a straight step of 12 units",
      before: {},
      movement: { x: 1, y: 0 },
      after: { position: { x: 112, y: 100 }, facing: { x: 1, y: 0 } },
    },
    {
      label: "a diagonal step no faster than a straight one",
      before: {},
      movement: { x: 1, y: 1 },
      after: {
        position: { x: expect.closeTo(100 + diagonal, 9), y: expect.closeTo(100 + diagonal, 9) },
        facing: { x: expect.closeTo(Math.SQRT1_2, 12), y: expect.closeTo(Math.SQRT1_2, 12) },
      },
    },
    {
      label: "a step into the left wall turns the player but holds it at the wall",
      before: { position: { x: 24, y: 100 } },
      movement: { x: -1, y: 0 },
      after: { position: { x: 24, y: 100 }, facing: { x: -1, y: 0 } },
    },
    {
      label: "a step that would cross the wall stops on the inset line",
      before: { position: { x: 30, y: 100 } },
      movement: { x: -1, y: 0 },
      after: { position: { x: 24, y: 100 } },
    },
    {
      label: "no movement keeps the facing",
      before: { facing: { x: 0, y: -1 } },
      movement: still,
      after: { position: { x: 100, y: 100 }, facing: { x: 0, y: -1 } },
    },
    {
      label: "a stunned player stays put",
      before: { stunnedUntilTick: 2 },
      movement: { x: 1, y: 0 },
      after: { position: { x: 100, y: 100 }, facing: { x: 1, y: 0 } },
    },
    {
      label: "a knocked-back player ignores its input and keeps its facing",
      before: { knockbackVelocity: { x: 450, y: 0 }, knockbackUntilTick: 3, stunnedUntilTick: 8, facing: { x: 0, y: 1 } },
      movement: { x: -1, y: 0 },
      after: { position: { x: 122.5, y: 100 }, facing: { x: 0, y: 1 }, knockbackVelocity: { x: 450, y: 0 } },
    },
    {
      label: "a push that has ended is cleared",
      before: { knockbackVelocity: { x: 450, y: 0 }, knockbackUntilTick: 1, stunnedUntilTick: 8 },
      movement: still,
      after: { position: { x: 100, y: 100 }, knockbackVelocity: { x: 0, y: 0 } },
    },
    {
      label: "revival and walking in one step",
      before: { hp: 0, stunnedUntilTick: 1 },
      movement: { x: 0, y: 1 },
      after: { hp: 50, position: { x: 100, y: 112 }, facing: { x: 0, y: 1 } },
    },
    {
      label: "no revival before the stun ends",
      before: { hp: 0, stunnedUntilTick: 2 },
      movement: { x: 0, y: 1 },
      after: { hp: 0, position: { x: 100, y: 100 } },
    },
  ])("$label", ({ before, movement, after }) => {
    const world = frozenWorld({ players: [player("host", before as Partial<SimulatedPlayer>)] });
    const next = stepWorld(world, [{ playerId: "host", movement: movement as Movement }]);
    expect(next.tick).toBe(1);
    expect(next.players[0]).toMatchObject(after);
  });

  it("turns a player in a world with walking speed 0 without moving it", () => {
    const world = frozenWorld({ rules: { ...peacefulRules, moveSpeedUnitsPerSecond: 0 }, players: [player("host")] });
    const next = stepWorld(world, [{ playerId: "host", movement: { x: 0, y: 1 } }]);
    expect(next.players[0]).toMatchObject({ position: { x: 100, y: 100 }, facing: { x: 0, y: 1 } });
  });

  it("slides a player knocked into the left wall along it until the push ends", () => {
    let world = frozenWorld({
      rules: peacefulRules,
      players: [player("host", { position: { x: 40, y: 300 }, knockbackVelocity: { x: -450, y: 225 }, knockbackUntilTick: 4 })],
    });
    const trail: { x: number; y: number; vx: number; vy: number }[] = [];
    for (let step = 0; step < 4; step++) {
      world = stepWorld(world, [{ playerId: "host", movement: { x: 1, y: 0 } }]);
      const [host] = world.players;
      if (host === undefined) throw new Error("host vanished");
      trail.push({ x: host.position.x, y: host.position.y, vx: host.knockbackVelocity.x, vy: host.knockbackVelocity.y });
    }
    expect(trail).toEqual([
      { x: 24, y: 311.25, vx: 0, vy: 225 },
      { x: 24, y: 322.5, vx: 0, vy: 225 },
      { x: 24, y: 333.75, vx: 0, vy: 225 },
      { x: 36, y: 333.75, vx: 0, vy: 0 },
    ]);
  });

  it("carries unchanged players, bounds and rules over by reference", () => {
    const world = frozenWorld({
      rules: peacefulRules,
      players: [player("host"), player("guest", { position: { x: 24, y: 300 }, facing: { x: -1, y: 0 } })],
    });
    const next = stepWorld(world, [
      { playerId: "host", movement: { x: 1, y: 0 } },
      { playerId: "guest", movement: { x: -1, y: 0 } },
    ]);
    expect(next.players[0]).not.toBe(world.players[0]);
    expect(next.players[1]).toBe(world.players[1]);
    expect(next.bounds).toBe(world.bounds);
    expect(next.rules).toBe(world.rules);
    expect(next.projectiles).toBe(world.projectiles);
  });

  it("advances the last safe tick once, and no further", () => {
    const world = frozenWorld({ tick: Number.MAX_SAFE_INTEGER - 1, rules: peacefulRules, players: [player("host")] });
    const next = stepWorld(world, []);
    expect(next.tick).toBe(Number.MAX_SAFE_INTEGER);
    expectRangeError(() => stepWorld(next, []), "The world tick cannot advance safely.");
  });
});

describe("stepWorld refusals", () => {
  const move = (playerId: string, movement: Movement = still): PlayerInput => ({ playerId, movement });

  it.each([
    { label: "an unknown player", tick: 0, combat: true, inputs: [move("nobody")], message: "Each input must address a known player once per tick." },
    { label: "two inputs for one player", tick: 0, combat: true, inputs: [move("host"), move("host")], message: "Each input must address a known player once per tick." },
    { label: "an id that differs by a space", tick: 0, combat: true, inputs: [move("host ")], message: "Each input must address a known player once per tick." },
    { label: "a half axis", tick: 0, combat: true, inputs: [move("host", { x: 0.5, y: 0 } as unknown as Movement)], message: "Movement axes must be -1, 0 or 1." },
    { label: "a NaN axis", tick: 0, combat: true, inputs: [move("host", { x: 0, y: NaN } as unknown as Movement)], message: "Movement axes must be -1, 0 or 1." },
    {
      label: "a bad movement of the first input before an unknown second player",
      tick: 0,
      combat: true,
      inputs: [move("host", { x: 2, y: 0 } as unknown as Movement), move("nobody")],
      message: "Movement axes must be -1, 0 or 1.",
    },
    { label: "an action without combat rules", tick: 0, combat: false, inputs: [{ ...move("host"), action: "melee" as const }], message: "The action is unavailable in this world." },
    { label: "an unknown action", tick: 0, combat: true, inputs: [{ ...move("host"), action: "kick" } as unknown as PlayerInput], message: "The action is unavailable in this world." },
    { label: "the largest safe tick", tick: Number.MAX_SAFE_INTEGER, combat: true, inputs: [], message: "The world tick cannot advance safely." },
    { label: "a negative tick", tick: -1, combat: true, inputs: [], message: "The world tick cannot advance safely." },
    { label: "a fractional tick", tick: 0.5, combat: true, inputs: [], message: "The world tick cannot advance safely." },
  ])("fails on $label and leaves the world as it was", ({ tick, combat, inputs, message }) => {
    const world = frozenWorld({
      tick,
      rules: combat ? localRules : peacefulRules,
      players: [player("host"), player("guest", { position: { x: 300, y: 100 } })],
    });
    const copy = structuredClone(world);
    expectRangeError(() => stepWorld(world, inputs), message);
    expect(world).toEqual(copy);
  });
});
