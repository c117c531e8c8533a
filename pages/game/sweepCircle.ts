import type { Vec2 } from "./records";

// The first t in [0, 1] at which a + (b − a)·t comes within r of c: the smaller
// root of |p + d·t|² = r², or 0 when the path already starts inside.
export function sweepCircle(a: Vec2, b: Vec2, c: Vec2, r: number): number | undefined {
  const px = a.x - c.x;
  const py = a.y - c.y;
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  const k = px * px + py * py - r * r;
  if (k <= 0) return 0;
  const l = dx * dx + dy * dy;
  if (l === 0) return undefined;
  const u = 2 * (px * dx + py * dy);
  const discriminant = u * u - 4 * l * k;
  if (discriminant < 0) return undefined;
  const t = (-u - Math.sqrt(discriminant)) / (2 * l);
  return t >= 0 && t <= 1 ? t : undefined;
}
