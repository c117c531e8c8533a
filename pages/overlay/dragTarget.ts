import type { Bounds, Vec2 } from "../game/records";

// Where a character stood when its drag started, and the layout scale of that moment.
export type DragAnchor = {
  id: string;
  position: Vec2;
  scale: number;
};

// The cursor's offset in CSS pixels becomes world units, so the character follows the cursor;
// it keeps one radius from every edge.
export function dragTarget(anchor: DragAnchor, dx: number, dy: number, bounds: Bounds, radius: number): Vec2 {
  return {
    x: keepInside(anchor.position.x + dx / anchor.scale, radius, bounds.width),
    y: keepInside(anchor.position.y + dy / anchor.scale, radius, bounds.height),
  };
}

// An arena narrower than two radii has no inset range at all; its centre is the only place.
function keepInside(value: number, radius: number, extent: number): number {
  if (extent - radius < radius) return extent / 2;
  return Math.min(Math.max(value, radius), extent - radius);
}
