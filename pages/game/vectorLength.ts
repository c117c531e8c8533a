import type { Vec2 } from "./records";

// Math.sqrt is correctly rounded everywhere; Math.hypot is not specified to the
// last bit, and engines that disagree there would step the same world apart.
export function vectorLength(vector: Vec2): number {
  return Math.sqrt(vector.x * vector.x + vector.y * vector.y);
}
