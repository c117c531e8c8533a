import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { defaultCombatRules } from "./combatConstants";
import { createWorld } from "./createWorld";
import type { ActionKind, Movement } from "./records";
import type { PlayerInput } from "./simulation";
import { worldSnapshotSchema } from "./snapshot";
import { stepWorld } from "./stepWorld";
import { deepFreeze } from "./testing/deepFreeze";

const axis = fc.constantFrom(-1 as const, 0 as const, 1 as const);
const playerId = fc.oneof(
  { weight: 10, arbitrary: fc.uuid({ version: [1, 2, 3, 4, 5, 6, 7, 8] }) },
  { weight: 1, arbitrary: fc.constantFrom("00000000-0000-0000-0000-000000000000", "ffffffff-ffff-ffff-ffff-ffffffffffff") },
);
const stepInputs = fc.array(
  fc.option(
    fc.record({
      movement: fc.record({ x: axis, y: axis }),
      action: fc.option(fc.constantFrom<ActionKind>("melee", "stone"), { nil: undefined }),
    }),
    { nil: undefined },
  ),
  { minLength: 6, maxLength: 6 },
);
const unit = fc.double({ min: 0, max: 1, noNaN: true });

const run = fc.record({
  width: fc.double({ min: 320, max: 16384, noNaN: true }),
  height: fc.double({ min: 200, max: 16384, noNaN: true }),
  tickMs: fc.constantFrom(16, 33, 50, 100),
  moveSpeed: fc.double({ min: 1, max: 2000, noNaN: true }),
  radius: fc.double({ min: 1, max: 100, noNaN: true }),
  ids: fc.uniqueArray(playerId, { minLength: 1, maxLength: 6 }),
  // Starting places are drawn inside a small patch so that players meet and fight.
  starts: fc.array(fc.tuple(unit, unit), { minLength: 6, maxLength: 6 }),
  steps: fc.array(stepInputs, { minLength: 50, maxLength: 300 }),
});

function snapshotOf(world: unknown) {
  return {
    version: 2,
    roomId: "8d3f6c1e-2b4a-4c9d-a1e7-0f5b6c7d8e9f",
    worldId: "1c2d3e4f-5a6b-4c7d-8e9f-a0b1c2d3e4f5",
    world,
    members: [],
    lastProcessedSeq: {},
  };
}

describe("stepWorld over long random runs", () => {
  it("only makes worlds that the snapshot format accepts", () => {
    fc.assert(
      fc.property(run, ({ width, height, tickMs, moveSpeed, radius, ids, starts, steps }) => {
        const playerRadius = Math.min(radius, width / 2, height / 2);
        const patch = (extent: number) => Math.min(extent - 2 * playerRadius, 400);
        // radius + (extent - 2 radius) can round past extent - radius, which no world accepts.
        const start = (u: number, extent: number) => Math.min(playerRadius + u * patch(extent), extent - playerRadius);
        let world = createWorld({
          bounds: { width, height },
          rules: { tickMs, moveSpeedUnitsPerSecond: moveSpeed, playerRadius, combat: { ...defaultCombatRules } },
          players: ids.map((id, index) => {
            const [u, v] = starts[index] ?? [0, 0];
            return { id, position: { x: start(u, width), y: start(v, height) } };
          }),
        });
        for (const choices of steps) {
          const inputs: PlayerInput[] = [];
          ids.forEach((id, index) => {
            const choice = choices[index];
            if (choice === undefined) return;
            const input: PlayerInput = { playerId: id, movement: choice.movement as Movement };
            if (choice.action !== undefined) input.action = choice.action;
            inputs.push(input);
          });
          world = stepWorld(deepFreeze(world), inputs);
          const parsed = worldSnapshotSchema.safeParse(snapshotOf(world));
          expect(parsed.error?.issues ?? []).toEqual([]);
        }
      }),
      // A fixed seed keeps every run of the suite the same; change it to explore other runs.
      { numRuns: 60, seed: 20261214 },
    );
  });
});
