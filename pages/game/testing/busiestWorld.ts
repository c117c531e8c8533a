import { defaultCombatRules } from "../combatConstants";
import type { CombatEffect, Projectile } from "../records";
import type { PlayerInput, SimulatedPlayer, SimulatedWorld } from "../simulation";
import { player } from "./worlds";

// A full world that stays full: the stones fly slowly through an empty band of
// a large arena and the effects outlive the run, so every step does the same
// work as the busiest world a snapshot can carry.
const players: SimulatedPlayer[] = Array.from({ length: 6 }, (_, index) =>
  player(`player-${index}`, { position: { x: 200 + index * 150, y: 200 } }),
);

const projectiles: Projectile[] = Array.from({ length: 32 }, (_, index) => ({
  id: `player-${index % 6}:${index}:stone`,
  ownerId: `player-${index % 6}`,
  position: { x: 100 + index * 50, y: 3000 },
  velocity: { x: 0, y: 0.001 },
  expiresAtTick: Number.MAX_SAFE_INTEGER,
}));

const effects: CombatEffect[] = Array.from({ length: 64 }, (_, index) => ({
  id: `effect-${index}`,
  kind: index % 2 === 0 ? "impact" : "dust",
  position: { x: 100 + index * 20, y: 400 },
  startedAtTick: 0,
  expiresAtTick: Number.MAX_SAFE_INTEGER,
}));

export const busiestWorld: SimulatedWorld = {
  tick: 0,
  bounds: { width: 4000, height: 4000 },
  rules: { tickMs: 50, moveSpeedUnitsPerSecond: 240, playerRadius: 24, combat: { ...defaultCombatRules } },
  players,
  projectiles,
  effects,
};

export const busiestInputs: PlayerInput[] = players.map((each, index) => ({
  playerId: each.id,
  movement: { x: index % 2 === 0 ? 1 : -1, y: 1 },
}));
