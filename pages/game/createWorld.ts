import { maxHitPoints } from "./limits";
import type { Bounds, CombatRules, WorldRules } from "./records";
import { requirePositive } from "./requirePositive";
import type { SimulatedPlayer, SimulatedWorld } from "./simulation";

export type StartingPlayer = {
  id: string;
  position: { x: number; y: number };
};

export type WorldStart = {
  bounds: Bounds;
  rules: WorldRules;
  players: readonly StartingPlayer[];
};

// Checked by name and in this order rather than by walking the record's keys,
// so that a missing rule is refused instead of turning deadlines into NaN.
const combatRuleNames = [
  "meleeReach",
  "meleeCooldownMs",
  "stoneCooldownMs",
  "stoneSpeedUnitsPerSecond",
  "stoneRadius",
  "stoneLifetimeMs",
  "stunMs",
  "invulnerabilityMs",
  "knockbackMs",
  "knockbackSpeedUnitsPerSecond",
  "effectMs",
] as const satisfies readonly (keyof CombatRules)[];

export function createWorld(start: WorldStart): SimulatedWorld {
  const { bounds, rules, players } = start;
  checkWorldRules(bounds, rules);
  if (rules.combat !== undefined) checkCombatRules(bounds, rules.tickMs, rules.combat);
  checkStartingPlayers(bounds, rules.playerRadius, players);

  return {
    tick: 0,
    bounds: { width: bounds.width, height: bounds.height },
    rules: copyRules(rules),
    players: players.map(newPlayer),
    projectiles: [],
    effects: [],
  };
}

function checkWorldRules(bounds: Bounds, rules: WorldRules): void {
  requirePositive(bounds.width, "bounds.width");
  requirePositive(bounds.height, "bounds.height");
  requirePositive(rules.tickMs, "rules.tickMs");
  requirePositive(rules.playerRadius, "rules.playerRadius");
  const speed = rules.moveSpeedUnitsPerSecond;
  if (typeof speed !== "number" || !Number.isFinite(speed) || speed < 0) {
    throw new RangeError("rules.moveSpeedUnitsPerSecond must be finite and non-negative.");
  }
  if (2 * rules.playerRadius > bounds.width || 2 * rules.playerRadius > bounds.height) {
    throw new RangeError("The world must contain the full player collision area.");
  }
  if (!Number.isFinite(speed * (rules.tickMs / 1000))) {
    throw new RangeError("Movement per tick must be finite.");
  }
}

function checkCombatRules(bounds: Bounds, tickMs: number, combat: CombatRules): void {
  for (const name of combatRuleNames) requirePositive(combat[name], `combat.${name}`);
  if (2 * combat.stoneRadius > Math.min(bounds.width, bounds.height)) {
    throw new RangeError("The world must contain a stone.");
  }
  const seconds = tickMs / 1000;
  if (
    !Number.isFinite(combat.stoneSpeedUnitsPerSecond * seconds) ||
    !Number.isFinite(combat.knockbackSpeedUnitsPerSecond * seconds)
  ) {
    throw new RangeError("Combat movement must be finite.");
  }
  if (combat.knockbackMs > combat.stunMs || combat.invulnerabilityMs <= combat.stunMs) {
    throw new RangeError("Knockback must end during stun, and immunity must outlast stun.");
  }
}

function checkStartingPlayers(bounds: Bounds, radius: number, players: readonly StartingPlayer[]): void {
  const seen = new Set<string>();
  for (const { id, position } of players) {
    if (id.trim() === "" || seen.has(id)) {
      throw new RangeError("Player IDs must be non-empty and unique.");
    }
    seen.add(id);
    if (!isInset(position.x, radius, bounds.width) || !isInset(position.y, radius, bounds.height)) {
      throw new RangeError("The player collision area must start inside the world.");
    }
  }
}

function isInset(value: number, radius: number, extent: number): boolean {
  return Number.isFinite(value) && value >= radius && value <= extent - radius;
}

function copyRules(rules: WorldRules): WorldRules {
  const copy: WorldRules = {
    tickMs: rules.tickMs,
    moveSpeedUnitsPerSecond: rules.moveSpeedUnitsPerSecond,
    playerRadius: rules.playerRadius,
  };
  if (rules.combat !== undefined) copy.combat = copyCombatRules(rules.combat);
  return copy;
}

function copyCombatRules(combat: CombatRules): CombatRules {
  return {
    meleeReach: combat.meleeReach,
    meleeCooldownMs: combat.meleeCooldownMs,
    stoneCooldownMs: combat.stoneCooldownMs,
    stoneSpeedUnitsPerSecond: combat.stoneSpeedUnitsPerSecond,
    stoneRadius: combat.stoneRadius,
    stoneLifetimeMs: combat.stoneLifetimeMs,
    stunMs: combat.stunMs,
    invulnerabilityMs: combat.invulnerabilityMs,
    knockbackMs: combat.knockbackMs,
    knockbackSpeedUnitsPerSecond: combat.knockbackSpeedUnitsPerSecond,
    effectMs: combat.effectMs,
  };
}

function newPlayer(start: StartingPlayer): SimulatedPlayer {
  return {
    id: start.id,
    hp: maxHitPoints,
    position: { x: start.position.x, y: start.position.y },
    facing: { x: 1, y: 0 },
    knockbackVelocity: { x: 0, y: 0 },
    knockbackUntilTick: 0,
    stunnedUntilTick: 0,
    invulnerableUntilTick: 0,
    meleeReadyAtTick: 0,
    stoneReadyAtTick: 0,
    lastAction: null,
    lastHitTick: null,
  };
}
