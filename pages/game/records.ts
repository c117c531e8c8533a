import { z } from "zod";
import {
  maxBoundsSide,
  maxEffectIdLength,
  maxEffects,
  maxHitPoints,
  maxPlayers,
  maxProjectileIdLength,
  maxProjectiles,
  minBoundsHeight,
  minBoundsWidth,
} from "./limits";
import { uuidSchema } from "./uuid";
import { coordinateSchema, ruleValueSchema, safeIntegerSchema, utf16TextSchema } from "./valueKinds";

export const vec2Schema = z.strictObject({
  x: coordinateSchema,
  y: coordinateSchema,
});
export type Vec2 = z.infer<typeof vec2Schema>;

export const boundsSchema = z.strictObject({
  width: z.number().min(minBoundsWidth).max(maxBoundsSide),
  height: z.number().min(minBoundsHeight).max(maxBoundsSide),
});
export type Bounds = z.infer<typeof boundsSchema>;

const axisSchema = z.literal([-1, 0, 1]);

export const movementSchema = z.strictObject({
  x: axisSchema,
  y: axisSchema,
});
export type Movement = z.infer<typeof movementSchema>;

export const actionKindSchema = z.enum(["melee", "stone"]);
export type ActionKind = z.infer<typeof actionKindSchema>;

export const combatRulesSchema = z.strictObject({
  meleeReach: ruleValueSchema,
  meleeCooldownMs: ruleValueSchema,
  stoneCooldownMs: ruleValueSchema,
  stoneSpeedUnitsPerSecond: ruleValueSchema,
  stoneRadius: ruleValueSchema,
  stoneLifetimeMs: ruleValueSchema,
  stunMs: ruleValueSchema,
  invulnerabilityMs: ruleValueSchema,
  knockbackMs: ruleValueSchema,
  knockbackSpeedUnitsPerSecond: ruleValueSchema,
  effectMs: ruleValueSchema,
});
export type CombatRules = z.infer<typeof combatRulesSchema>;

export const worldRulesSchema = z.strictObject({
  tickMs: ruleValueSchema,
  moveSpeedUnitsPerSecond: ruleValueSchema,
  playerRadius: ruleValueSchema,
  combat: combatRulesSchema.optional(),
});
export type WorldRules = z.infer<typeof worldRulesSchema>;

export const lastActionSchema = z.strictObject({
  kind: actionKindSchema,
  tick: safeIntegerSchema,
});
export type LastAction = z.infer<typeof lastActionSchema>;

export const playerSchema = z.strictObject({
  id: uuidSchema,
  hp: z.number().int().min(0).max(maxHitPoints).optional(),
  position: vec2Schema,
  facing: vec2Schema,
  knockbackVelocity: vec2Schema,
  knockbackUntilTick: safeIntegerSchema,
  stunnedUntilTick: safeIntegerSchema,
  invulnerableUntilTick: safeIntegerSchema,
  meleeReadyAtTick: safeIntegerSchema,
  stoneReadyAtTick: safeIntegerSchema,
  lastAction: lastActionSchema.nullable(),
  lastHitTick: safeIntegerSchema.nullable(),
});
export type Player = z.infer<typeof playerSchema>;

export const projectileSchema = z.strictObject({
  id: utf16TextSchema(0, maxProjectileIdLength),
  ownerId: uuidSchema,
  position: vec2Schema,
  velocity: vec2Schema,
  expiresAtTick: safeIntegerSchema,
});
export type Projectile = z.infer<typeof projectileSchema>;

export const combatEffectKindSchema = z.enum(["impact", "dust"]);
export type CombatEffectKind = z.infer<typeof combatEffectKindSchema>;

export const combatEffectSchema = z.strictObject({
  id: utf16TextSchema(0, maxEffectIdLength),
  kind: combatEffectKindSchema,
  position: vec2Schema,
  startedAtTick: safeIntegerSchema,
  expiresAtTick: safeIntegerSchema,
});
export type CombatEffect = z.infer<typeof combatEffectSchema>;

export const worldSchema = z.strictObject({
  tick: safeIntegerSchema,
  bounds: boundsSchema,
  rules: worldRulesSchema,
  players: z.array(playerSchema).max(maxPlayers),
  projectiles: z.array(projectileSchema).max(maxProjectiles),
  effects: z.array(combatEffectSchema).max(maxEffects),
});
export type World = z.infer<typeof worldSchema>;
