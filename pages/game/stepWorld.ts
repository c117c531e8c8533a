import { checkInputs } from "./checkInputs";
import { movePlayer, type MoveContext } from "./movePlayer";
import type { PlayerInput, SimulatedWorld } from "./simulation";
import { stepCombat } from "./stepCombat";

export function stepWorld(world: SimulatedWorld, inputs: readonly PlayerInput[]): SimulatedWorld {
  // The next tick must itself be a safe integer.
  if (!Number.isSafeInteger(world.tick) || world.tick < 0 || world.tick === Number.MAX_SAFE_INTEGER) {
    throw new RangeError("The world tick cannot advance safely.");
  }
  const inputsById = checkInputs(world, inputs);

  const { rules, bounds } = world;
  const context: MoveContext = {
    nextTick: world.tick + 1,
    tickMs: rules.tickMs,
    walkStep: (rules.tickMs / 1000) * rules.moveSpeedUnitsPerSecond,
    radius: rules.playerRadius,
    bounds,
  };
  const moved: SimulatedWorld = {
    ...world,
    tick: context.nextTick,
    players: world.players.map((player) => movePlayer(player, inputsById.get(player.id)?.movement, context)),
  };
  return rules.combat === undefined ? moved : stepCombat(moved, inputsById);
}
