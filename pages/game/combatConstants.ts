import type { ActionKind, CombatRules } from "./records";

export const knockoutStunMs = 3000;

export const actionDamage: Readonly<Record<ActionKind, number>> = {
  melee: 3,
  stone: 1,
};

export const defaultCombatRules: Readonly<CombatRules> = {
  meleeReach: 72,
  meleeCooldownMs: 600,
  stoneCooldownMs: 900,
  stoneSpeedUnitsPerSecond: 650,
  stoneRadius: 8,
  stoneLifetimeMs: 1500,
  stunMs: 400,
  invulnerabilityMs: 500,
  knockbackMs: 200,
  knockbackSpeedUnitsPerSecond: 450,
  effectMs: 300,
};
