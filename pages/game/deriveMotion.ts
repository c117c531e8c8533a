import type { Player, World } from "./records";

export type CharacterMotionKind = "idle" | "walk" | "melee" | "throw" | "hit" | "stun";

export type CharacterMotion = {
  kind: CharacterMotionKind;
  actionId?: string;
};

const actionShownMs = { melee: 400, stone: 300 } as const;
// After this long no action of a player shows any more.
export const longestActionShownMs = Math.max(...Object.values(actionShownMs));
const actionMotion = { melee: "melee", stone: "throw" } as const;

// A new actionId is what restarts an animation, so every hit and every action
// gets its own, built from the tick it happened in.
export function deriveMotion(world: Pick<World, "tick" | "rules">, player: Player, moved: boolean): CharacterMotion {
  if (player.hp === 0) return { kind: "stun" };
  if (world.tick < player.knockbackUntilTick) {
    return { kind: "hit", actionId: `${player.id}:hit:${player.lastHitTick}` };
  }
  if (world.tick < player.stunnedUntilTick) return { kind: "stun" };
  const action = player.lastAction;
  if (action !== null && (world.tick - action.tick) * world.rules.tickMs < actionShownMs[action.kind]) {
    return { kind: actionMotion[action.kind], actionId: `${player.id}:${action.tick}` };
  }
  return { kind: moved ? "walk" : "idle" };
}
