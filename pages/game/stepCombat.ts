import { createCombatRound } from "./combatRound";
import { compareIds } from "./compareIds";
import type { ActionKind, Projectile } from "./records";
import type { PlayerInput, SimulatedWorld } from "./simulation";
import { flyStone } from "./flyStone";
import { strike, throwStone, type Actor } from "./takeAction";

export function stepCombat(world: SimulatedWorld, inputsById: ReadonlyMap<string, PlayerInput>): SimulatedWorld {
  const combat = world.rules.combat;
  if (combat === undefined) return world;
  const round = createCombatRound(world, combat);

  // Actors are fixed before anyone acts, and act in id order, so the outcome
  // does not depend on the order of the player list.
  const actors: (Actor & { action: ActionKind })[] = [];
  world.players.forEach((player, index) => {
    const action = inputsById.get(player.id)?.action;
    if (action !== undefined && player.stunnedUntilTick <= world.tick) actors.push({ player, index, action });
  });
  actors.sort((a, b) => compareIds(a.player.id, b.player.id));

  const stones: Projectile[] = [...world.projectiles];
  for (const actor of actors) {
    const { action } = actor;
    if (action === "melee") strike(round, actor);
    if (action === "stone") {
      const stone = throwStone(round, actor);
      if (stone !== undefined) stones.push(stone);
    }
  }

  const flying: Projectile[] = [];
  for (const stone of stones) {
    const stillFlying = flyStone(round, stone);
    if (stillFlying !== undefined) flying.push(stillFlying);
  }

  return { ...world, players: round.players, projectiles: flying, effects: round.effects };
}
