import { longestActionShownMs } from "./deriveMotion";
import type { SimulatedWorld } from "./simulation";

// A world at rest, stepped without input, changes nothing but its tick: no stone flies, no effect
// plays and every player's timers have run out, so nothing drawn can change until someone acts.
export function worldAtRest(world: SimulatedWorld): boolean {
  if (world.projectiles.length > 0 || world.effects.length > 0) return false;
  return world.players.every((player) => {
    const { lastAction } = player;
    const actionShown = lastAction !== null && (world.tick - lastAction.tick) * world.rules.tickMs < longestActionShownMs;
    const deadlines = [
      player.knockbackUntilTick,
      player.stunnedUntilTick,
      player.invulnerableUntilTick,
      player.meleeReadyAtTick,
      player.stoneReadyAtTick,
    ];
    return player.hp > 0 && !actionShown && deadlines.every((deadline) => deadline <= world.tick);
  });
}
