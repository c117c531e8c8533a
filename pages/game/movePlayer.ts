import { clampToInset } from "./clampToInset";
import { maxHitPoints } from "./limits";
import type { Bounds, Movement, Vec2 } from "./records";
import type { SimulatedPlayer } from "./simulation";
import { vectorLength } from "./vectorLength";

export type MoveContext = {
  nextTick: number;
  tickMs: number;
  walkStep: number;
  radius: number;
  bounds: Bounds;
};

type Moved = Pick<SimulatedPlayer, "hp" | "position" | "facing" | "knockbackVelocity">;

// Returns the player itself when nothing about it changed, so that holders of
// the previous world can tell unchanged players by identity.
export function movePlayer(player: SimulatedPlayer, movement: Movement | undefined, context: MoveContext): SimulatedPlayer {
  const moved = move(player, movement, context);
  const unchanged =
    moved.hp === player.hp &&
    sameVector(moved.position, player.position) &&
    sameVector(moved.facing, player.facing) &&
    sameVector(moved.knockbackVelocity, player.knockbackVelocity);
  return unchanged ? player : { ...player, ...moved };
}

function move(player: SimulatedPlayer, movement: Movement | undefined, context: MoveContext): Moved {
  const { nextTick } = context;
  const hp = player.hp === 0 && nextTick >= player.stunnedUntilTick ? maxHitPoints : player.hp;
  const { position, facing } = player;

  if (nextTick < player.knockbackUntilTick) {
    return { hp, facing, ...slide(player, context) };
  }

  const knockbackVelocity = isZero(player.knockbackVelocity) ? player.knockbackVelocity : { x: 0, y: 0 };
  if (nextTick < player.stunnedUntilTick || movement === undefined || isZero(movement)) {
    return { hp, position, facing, knockbackVelocity };
  }

  const length = vectorLength(movement);
  const direction = { x: movement.x / length, y: movement.y / length };
  return {
    hp,
    position: {
      x: clampToInset(position.x + direction.x * context.walkStep, context.radius, context.bounds.width),
      y: clampToInset(position.y + direction.y * context.walkStep, context.radius, context.bounds.height),
    },
    facing: direction,
    knockbackVelocity,
  };
}

function slide(player: SimulatedPlayer, context: MoveContext): Pick<Moved, "position" | "knockbackVelocity"> {
  const { tickMs, radius, bounds } = context;
  const velocity = player.knockbackVelocity;
  const freeX = player.position.x + (velocity.x * tickMs) / 1000;
  const freeY = player.position.y + (velocity.y * tickMs) / 1000;
  const x = clampToInset(freeX, radius, bounds.width);
  const y = clampToInset(freeY, radius, bounds.height);
  // A wall stops the push across it, but the push along it goes on.
  return {
    position: { x, y },
    knockbackVelocity: { x: x === freeX ? velocity.x : 0, y: y === freeY ? velocity.y : 0 },
  };
}

function isZero(vector: Vec2): boolean {
  return vector.x === 0 && vector.y === 0;
}

function sameVector(a: Vec2, b: Vec2): boolean {
  return a.x === b.x && a.y === b.y;
}
