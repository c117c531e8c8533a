import type { SimulatedWorld, PlayerInput } from "./simulation";

const axes: ReadonlySet<unknown> = new Set([-1, 0, 1]);

export function checkInputs(world: SimulatedWorld, inputs: readonly PlayerInput[]): Map<string, PlayerInput> {
  const inputsById = new Map<string, PlayerInput>();
  for (const input of inputs) {
    const known = world.players.some((player) => player.id === input.playerId);
    if (!known || inputsById.has(input.playerId)) {
      throw new RangeError("Each input must address a known player once per tick.");
    }
    if (!axes.has(input.movement.x) || !axes.has(input.movement.y)) {
      throw new RangeError("Movement axes must be -1, 0 or 1.");
    }
    if (input.action !== undefined && !isAvailableAction(world, input.action)) {
      throw new RangeError("The action is unavailable in this world.");
    }
    inputsById.set(input.playerId, input);
  }
  return inputsById;
}

function isAvailableAction(world: SimulatedWorld, action: unknown): boolean {
  return world.rules.combat !== undefined && (action === "melee" || action === "stone");
}
