import { describe, expect, it } from "vitest";
import type { SimulatedPlayer, SimulatedWorld } from "./simulation";
import { stepWorld } from "./stepWorld";
import { frozenWorld, player, stone } from "./testing/worlds";
import { worldAtRest } from "./worldAtRest";

const tick = 100;

function worldWith(fields: Partial<SimulatedPlayer>, world: Partial<SimulatedWorld> = {}): SimulatedWorld {
  return frozenWorld({ tick, players: [player("a", fields), player("b", { position: { x: 300, y: 100 } })], ...world });
}

// Steps without input until the world says it is at rest, at most the given number of ticks.
function stepsToRest(world: SimulatedWorld, limit = 200): { steps: number; world: SimulatedWorld } {
  let current = world;
  for (let steps = 0; steps <= limit; steps += 1) {
    if (worldAtRest(current)) return { steps, world: current };
    current = stepWorld(current, []);
  }
  throw new Error("never at rest");
}

describe("worldAtRest", () => {
  it.each([
    { label: "a knockback", fields: { knockbackUntilTick: tick + 1, knockbackVelocity: { x: 300, y: 0 } } },
    { label: "a stun", fields: { stunnedUntilTick: tick + 1 } },
    { label: "a knocked-out player", fields: { hp: 0, stunnedUntilTick: tick + 1 } },
    { label: "invulnerability", fields: { invulnerableUntilTick: tick + 1 } },
    { label: "a melee cooldown", fields: { meleeReadyAtTick: tick + 1 } },
    { label: "a stone cooldown", fields: { stoneReadyAtTick: tick + 1 } },
    { label: "a melee still shown", fields: { lastAction: { kind: "melee", tick: tick - 7 } } },
  ] as const)("is not at rest during $label", ({ fields }) => {
    expect(worldAtRest(worldWith(fields))).toBe(false);
  });

  it("is not at rest while a stone flies or an effect plays", () => {
    expect(worldAtRest(worldWith({}, { projectiles: [stone("a", { expiresAtTick: tick + 5 })] }))).toBe(false);
    const dust = { id: "a:dust", kind: "dust", position: { x: 0, y: 0 }, startedAtTick: tick, expiresAtTick: tick + 5 } as const;
    expect(worldAtRest(worldWith({}, { effects: [dust] }))).toBe(false);
  });

  it("is at rest once every timer ran out, and a step then changes only the tick", () => {
    const busy = worldWith({
      knockbackUntilTick: tick + 4,
      knockbackVelocity: { x: 300, y: 0 },
      stunnedUntilTick: tick + 12,
      invulnerableUntilTick: tick + 20,
      lastAction: { kind: "melee", tick },
    });
    const { steps, world } = stepsToRest(busy);
    expect(steps).toBe(20);
    const stepped = stepWorld(world, []);
    expect({ ...stepped, tick: world.tick }).toEqual(world);
  });
});
