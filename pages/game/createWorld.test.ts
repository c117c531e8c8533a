import { describe, expect, it } from "vitest";
import { defaultCombatRules } from "./combatConstants";
import { createWorld, type WorldStart } from "./createWorld";
import type { CombatRules } from "./records";
import { deepFreeze } from "./testing/deepFreeze";
import { expectRangeError } from "./testing/expectRangeError";
import { localRules, peacefulRules, player } from "./testing/worlds";

function start(fields: Partial<WorldStart> = {}): WorldStart {
  return {
    bounds: { width: 800, height: 400 },
    rules: localRules,
    players: [
      { id: "host", position: { x: 328, y: 200 } },
      { id: "guest", position: { x: 472, y: 200 } },
    ],
    ...fields,
  };
}

function withCombat(combat: Partial<CombatRules>): WorldStart {
  return start({ rules: { ...localRules, combat: { ...defaultCombatRules, ...combat } } });
}

function withoutCombatRule(name: keyof CombatRules): WorldStart {
  const combat: Partial<CombatRules> = { ...defaultCombatRules };
  Reflect.deleteProperty(combat, name);
  return start({ rules: { ...localRules, combat: combat as CombatRules } });
}

describe("createWorld", () => {
  it("builds tick 0 with fresh players and copies of what it was given", () => {
    const input = deepFreeze(start());
    const world = createWorld(input);
    expect(world).toEqual({
      tick: 0,
      bounds: { width: 800, height: 400 },
      rules: localRules,
      players: [
        expect.objectContaining({ id: "host", hp: 50, position: { x: 328, y: 200 } }),
        expect.objectContaining({ id: "guest", hp: 50, position: { x: 472, y: 200 } }),
      ],
      projectiles: [],
      effects: [],
    });
    expect(world.players[0]).toEqual(player("host", { position: { x: 328, y: 200 } }));
    expect(world.bounds).not.toBe(input.bounds);
    expect(world.rules).not.toBe(input.rules);
    expect(world.rules.combat).not.toBe(input.rules.combat);
    expect(world.players[0]?.position).not.toBe(input.players[0]?.position);
  });

  it.each([
    { label: "walking speed 0", input: start({ rules: { ...localRules, moveSpeedUnitsPerSecond: 0 } }) },
    {
      label: "players exactly on the inset edges",
      input: start({
        players: [
          { id: "a", position: { x: 24, y: 24 } },
          { id: "b", position: { x: 776, y: 376 } },
        ],
      }),
    },
    {
      label: "ids that differ only by a trailing space",
      input: start({
        players: [
          { id: "host", position: { x: 100, y: 100 } },
          { id: "host ", position: { x: 200, y: 100 } },
        ],
      }),
    },
    { label: "no combat rules", input: start({ rules: peacefulRules }) },
    { label: "a world just big enough for one player", input: start({ bounds: { width: 48, height: 48 }, players: [{ id: "a", position: { x: 24, y: 24 } }] }) },
  ])("accepts $label", ({ input }) => {
    expect(() => createWorld(deepFreeze(input))).not.toThrow();
  });

  it.each([
    { label: "a width of 0", input: start({ bounds: { width: 0, height: 400 } }), message: "bounds.width must be finite and positive." },
    { label: "an infinite height", input: start({ bounds: { width: 800, height: Infinity } }), message: "bounds.height must be finite and positive." },
    { label: "a NaN tick length", input: start({ rules: { ...localRules, tickMs: NaN } }), message: "rules.tickMs must be finite and positive." },
    { label: "a negative radius", input: start({ rules: { ...localRules, playerRadius: -1 } }), message: "rules.playerRadius must be finite and positive." },
    {
      label: "a negative walking speed",
      input: start({ rules: { ...localRules, moveSpeedUnitsPerSecond: -1 } }),
      message: "rules.moveSpeedUnitsPerSecond must be finite and non-negative.",
    },
    {
      label: "a player wider than the world",
      input: start({ bounds: { width: 800, height: 47 } }),
      message: "The world must contain the full player collision area.",
    },
    {
      label: "a walking step that overflows",
      input: start({ rules: { ...localRules, moveSpeedUnitsPerSecond: Number.MAX_VALUE, tickMs: 2000 } }),
      message: "Movement per tick must be finite.",
    },
    { label: "a combat rule of 0", input: withCombat({ meleeReach: 0 }), message: "combat.meleeReach must be finite and positive." },
    { label: "a missing stun rule", input: withoutCombatRule("stunMs"), message: "combat.stunMs must be finite and positive." },
    { label: "a missing effect rule", input: withoutCombatRule("effectMs"), message: "combat.effectMs must be finite and positive." },
    {
      label: "a missing rule, reported before a later bad one",
      input: start({ rules: { ...localRules, combat: { ...defaultCombatRules, stoneCooldownMs: undefined, effectMs: -1 } as unknown as CombatRules } }),
      message: "combat.stoneCooldownMs must be finite and positive.",
    },
    { label: "a stone wider than the world", input: withCombat({ stoneRadius: 201 }), message: "The world must contain a stone." },
    {
      label: "a stone step that overflows",
      input: start({ rules: { ...localRules, tickMs: 2000, combat: { ...defaultCombatRules, stoneSpeedUnitsPerSecond: Number.MAX_VALUE } } }),
      message: "Combat movement must be finite.",
    },
    {
      label: "a knockback step that overflows",
      input: start({ rules: { ...localRules, tickMs: 2000, combat: { ...defaultCombatRules, knockbackSpeedUnitsPerSecond: Number.MAX_VALUE } } }),
      message: "Combat movement must be finite.",
    },
    {
      label: "knockback longer than stun",
      input: withCombat({ knockbackMs: 401 }),
      message: "Knockback must end during stun, and immunity must outlast stun.",
    },
    {
      label: "immunity equal to stun",
      input: withCombat({ invulnerabilityMs: 400 }),
      message: "Knockback must end during stun, and immunity must outlast stun.",
    },
    {
      label: "an id of only spaces",
      input: start({ players: [{ id: "  ", position: { x: 100, y: 100 } }] }),
      message: "Player IDs must be non-empty and unique.",
    },
    {
      label: "a repeated id",
      input: start({
        players: [
          { id: "host", position: { x: 100, y: 100 } },
          { id: "host", position: { x: 200, y: 100 } },
        ],
      }),
      message: "Player IDs must be non-empty and unique.",
    },
    {
      label: "a bad first position, reported before a repeated second id",
      input: start({
        players: [
          { id: "host", position: { x: 23, y: 100 } },
          { id: "host", position: { x: 200, y: 100 } },
        ],
      }),
      message: "The player collision area must start inside the world.",
    },
    {
      label: "a position past the far edge",
      input: start({ players: [{ id: "a", position: { x: 100, y: 376.5 } }] }),
      message: "The player collision area must start inside the world.",
    },
    {
      label: "a NaN position",
      input: start({ players: [{ id: "a", position: { x: NaN, y: 100 } }] }),
      message: "The player collision area must start inside the world.",
    },
  ])("refuses $label", ({ input, message }) => {
    expectRangeError(() => createWorld(deepFreeze(input)), message);
  });
});
