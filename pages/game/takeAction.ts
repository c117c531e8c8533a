import type { CombatRound } from "./combatRound";
import { actionDamage } from "./combatConstants";
import type { Projectile } from "./records";
import type { SimulatedPlayer } from "./simulation";
import { tickDeadline } from "./tickDeadline";
import { vectorLength } from "./vectorLength";

// The actor as the movement step left it: readiness, position and facing are
// read from here, so a blow taken earlier in the tick does not stop it acting.
export type Actor = {
  player: SimulatedPlayer;
  index: number;
};

export function strike(round: CombatRound, actor: Actor): void {
  const { world, combat } = round;
  const { player } = actor;
  if (world.tick < player.meleeReadyAtTick) return;
  round.update(actor.index, {
    meleeReadyAtTick: tickDeadline(world, combat.meleeCooldownMs),
    lastAction: { kind: "melee", tick: world.tick },
  });
  const reach = combat.meleeReach + 2 * world.rules.playerRadius;
  for (let index = 0; index < round.players.length; index++) {
    const target = round.players[index];
    if (index === actor.index || target === undefined) continue;
    const offset = { x: target.position.x - player.position.x, y: target.position.y - player.position.y };
    const distance = vectorLength(offset);
    if (distance > reach) continue;
    const inFront = offset.x * player.facing.x + offset.y * player.facing.y > 0;
    if (distance !== 0 && !inFront) continue;
    const direction = distance === 0 ? player.facing : { x: offset.x / distance, y: offset.y / distance };
    round.hit(index, direction, `${player.id}:${world.tick}`, actionDamage.melee);
  }
}

export function throwStone(round: CombatRound, actor: Actor): Projectile | undefined {
  const { world, combat } = round;
  const { player } = actor;
  if (world.tick < player.stoneReadyAtTick) return undefined;
  round.update(actor.index, {
    stoneReadyAtTick: tickDeadline(world, combat.stoneCooldownMs),
    lastAction: { kind: "stone", tick: world.tick },
  });
  return {
    id: `${player.id}:${world.tick}:stone`,
    ownerId: player.id,
    position: { x: player.position.x, y: player.position.y },
    velocity: {
      x: player.facing.x * combat.stoneSpeedUnitsPerSecond,
      y: player.facing.y * combat.stoneSpeedUnitsPerSecond,
    },
    expiresAtTick: tickDeadline(world, combat.stoneLifetimeMs),
  };
}
