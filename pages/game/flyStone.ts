import { actionDamage } from "./combatConstants";
import type { CombatRound } from "./combatRound";
import { compareIds } from "./compareIds";
import type { Projectile, Vec2 } from "./records";
import { sweepCircle } from "./sweepCircle";
import { vectorLength } from "./vectorLength";

// Returns the stone still flying after this tick, or nothing when it hit a
// player, reached a wall or expired.
export function flyStone(round: CombatRound, stone: Projectile): Projectile | undefined {
  const { world, combat } = round;
  if (world.tick >= stone.expiresAtTick) {
    round.addEffect(stone.id, "dust", stone.position);
    return undefined;
  }
  const inset = combat.stoneRadius;
  const { width, height } = world.bounds;
  const start = stone.position;
  const seconds = world.rules.tickMs / 1000;
  const nextX = start.x + stone.velocity.x * seconds;
  const nextY = start.y + stone.velocity.y * seconds;
  const atWall = nextX <= inset || nextX >= width - inset || nextY <= inset || nextY >= height - inset;
  const fraction = Math.min(1, crossing(start.x, nextX, inset, width - inset), crossing(start.y, nextY, inset, height - inset));
  const end = { x: start.x + (nextX - start.x) * fraction, y: start.y + (nextY - start.y) * fraction };

  const target = firstTouched(round, stone, end);
  if (target !== undefined) {
    const speed = vectorLength(stone.velocity);
    const direction = { x: stone.velocity.x / speed, y: stone.velocity.y / speed };
    round.hit(target, direction, stone.id, actionDamage.stone);
    return undefined;
  }
  if (atWall) {
    round.addEffect(stone.id, "dust", end);
    return undefined;
  }
  return {
    id: stone.id,
    ownerId: stone.ownerId,
    position: end,
    velocity: stone.velocity,
    expiresAtTick: stone.expiresAtTick,
  };
}

// The fraction of the path from `from` to `to` after which it crosses the
// first of the two inset lines, or 1 when it crosses neither. A stone that
// does not move along this axis crosses no line on it; dividing by its zero
// travel would turn the end point into Infinity or NaN when a stone starts
// beyond a line, as one thrown by a player slimmer than a stone can.
function crossing(from: number, to: number, low: number, high: number): number {
  if (to === from) return 1;
  let fraction = 1;
  if (to < low) fraction = Math.min(fraction, (low - from) / (to - from));
  if (to > high) fraction = Math.min(fraction, (high - from) / (to - from));
  return fraction;
}

// Owners are never hit by their own stone; knocked-out and invulnerable players
// still stop it, so a stone cannot pass through a body.
function firstTouched(round: CombatRound, stone: Projectile, end: Vec2): number | undefined {
  const reach = round.world.rules.playerRadius + round.combat.stoneRadius;
  let bestIndex: number | undefined;
  let bestT = Infinity;
  let bestId = "";
  for (let index = 0; index < round.players.length; index++) {
    const player = round.players[index];
    if (player === undefined || player.id === stone.ownerId) continue;
    const t = sweepCircle(stone.position, end, player.position, reach);
    if (t === undefined) continue;
    if (bestIndex === undefined || t < bestT || (t === bestT && compareIds(player.id, bestId) < 0)) {
      bestIndex = index;
      bestT = t;
      bestId = player.id;
    }
  }
  return bestIndex;
}
