import type { World } from "./records";

export function tickDeadline(world: Pick<World, "tick" | "rules">, milliseconds: number): number {
  const deadline = world.tick + Math.ceil(milliseconds / world.rules.tickMs);
  if (!Number.isSafeInteger(deadline)) {
    throw new RangeError("Combat deadline exceeds safe ticks.");
  }
  return deadline;
}
