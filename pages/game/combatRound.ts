import { knockoutStunMs } from "./combatConstants";
import type { CombatEffect, CombatEffectKind, CombatRules, Vec2 } from "./records";
import type { SimulatedPlayer, SimulatedWorld } from "./simulation";
import { tickDeadline } from "./tickDeadline";

export type CombatRound = {
  world: SimulatedWorld;
  combat: CombatRules;
  players: SimulatedPlayer[];
  effects: CombatEffect[];
  update: (index: number, fields: Partial<SimulatedPlayer>) => void;
  hit: (index: number, direction: Vec2, sourceId: string, damage: number) => void;
  addEffect: (id: string, kind: CombatEffectKind, position: Vec2) => void;
};

// The working state of one tick's combat. Players are copied on their first
// change only, so the ones combat leaves alone keep their identity.
export function createCombatRound(world: SimulatedWorld, combat: CombatRules): CombatRound {
  const tick = world.tick;
  const players = [...world.players];
  const effects = world.effects.filter((effect) => effect.expiresAtTick > tick);

  function update(index: number, fields: Partial<SimulatedPlayer>): void {
    const player = players[index];
    if (player !== undefined) players[index] = { ...player, ...fields };
  }

  function addEffect(id: string, kind: CombatEffectKind, position: Vec2): void {
    effects.push({
      id,
      kind,
      position: { x: position.x, y: position.y },
      startedAtTick: tick,
      expiresAtTick: tickDeadline(world, combat.effectMs),
    });
  }

  function hit(index: number, direction: Vec2, sourceId: string, damage: number): void {
    const target = players[index];
    if (target === undefined || target.hp === 0 || tick < target.invulnerableUntilTick) return;
    const hp = Math.max(0, target.hp - damage);
    const knockbackUntilTick = tickDeadline(world, combat.knockbackMs);
    const stunnedUntilTick = tickDeadline(world, hp === 0 ? knockoutStunMs : combat.stunMs);
    update(index, {
      hp,
      knockbackVelocity: {
        x: direction.x * combat.knockbackSpeedUnitsPerSecond,
        y: direction.y * combat.knockbackSpeedUnitsPerSecond,
      },
      knockbackUntilTick,
      stunnedUntilTick,
      invulnerableUntilTick: Math.max(tickDeadline(world, combat.invulnerabilityMs), stunnedUntilTick),
      lastHitTick: tick,
    });
    addEffect(`${sourceId}:hit:${target.id}`, "impact", target.position);
  }

  return { world, combat, players, effects, update, hit, addEffect };
}
