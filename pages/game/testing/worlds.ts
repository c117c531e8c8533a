import { defaultCombatRules } from "../combatConstants";
import { maxHitPoints } from "../limits";
import type { Projectile, WorldRules } from "../records";
import type { SimulatedPlayer, SimulatedWorld } from "../simulation";
import { deepFreeze } from "./deepFreeze";

export const localRules: WorldRules = {
  tickMs: 50,
  moveSpeedUnitsPerSecond: 240,
  playerRadius: 24,
  combat: { ...defaultCombatRules },
};

export const peacefulRules: WorldRules = { tickMs: 50, moveSpeedUnitsPerSecond: 240, playerRadius: 24 };

export function player(id: string, fields: Partial<SimulatedPlayer> = {}): SimulatedPlayer {
  return {
    id,
    hp: maxHitPoints,
    position: { x: 100, y: 100 },
    facing: { x: 1, y: 0 },
    knockbackVelocity: { x: 0, y: 0 },
    knockbackUntilTick: 0,
    stunnedUntilTick: 0,
    invulnerableUntilTick: 0,
    meleeReadyAtTick: 0,
    stoneReadyAtTick: 0,
    lastAction: null,
    lastHitTick: null,
    ...fields,
  };
}

export function stone(ownerId: string, fields: Partial<Projectile> = {}): Projectile {
  return {
    id: `${ownerId}:0:stone`,
    ownerId,
    position: { x: 100, y: 100 },
    velocity: { x: 650, y: 0 },
    expiresAtTick: 30,
    ...fields,
  };
}

// Every world a test steps is frozen at every level.
export function frozenWorld(fields: Partial<SimulatedWorld> = {}): SimulatedWorld {
  return deepFreeze({
    tick: 0,
    bounds: { width: 1000, height: 600 },
    rules: localRules,
    players: [],
    projectiles: [],
    effects: [],
    ...fields,
  });
}

export function playerById(world: SimulatedWorld, id: string): SimulatedPlayer {
  const found = world.players.find((candidate) => candidate.id === id);
  if (found === undefined) throw new Error(`no player ${id}`);
  return found;
}
