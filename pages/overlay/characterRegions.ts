import type { DragRegion } from "../host/dragRegions";
import { fitLayout } from "../scene/fitLayout";
import type { Scene } from "../scene/scene";
import { isDraggable, type OverlayMode } from "./overlayMode";

// The host refuses a whole list when one side of a region exceeds this; a world much smaller
// than the screen scales its characters beyond it.
export const maxRegionSide = 256;

export type Surface = { width: number; height: number };

// One rectangle per character that a press may pick up, clipped to the page, in CSS pixels.
export function characterRegions(
  scene: Scene,
  surface: Surface,
  mode: OverlayMode,
  ownPlayerId: string | undefined,
): DragRegion[] {
  const layout = fitLayout(scene.bounds, surface.width, surface.height);
  // Whole CSS pixels: with fractions, right - left can come out an ulp above the cap and the
  // host would refuse the whole list.
  const side = Math.min(Math.round(layout.size), maxRegionSide);
  const regions: DragRegion[] = [];
  for (const character of scene.characters) {
    if (!isDraggable(mode, character.id, ownPlayerId)) continue;
    if (character.motion.kind === "stun" || character.motion.kind === "hit") continue;
    const x = layout.left + character.position.x * layout.scale;
    const y = layout.top + character.position.y * layout.scale;
    const left = Math.round(x - side / 2);
    const top = Math.round(y - side / 2);
    regions.push([
      character.id,
      Math.max(0, left),
      Math.max(0, top),
      Math.min(surface.width, left + side),
      Math.min(surface.height, top + side),
    ]);
  }
  return regions;
}

export function sameRegions(a: readonly DragRegion[], b: readonly DragRegion[]): boolean {
  return a.length === b.length && a.every((region, index) => {
    const other = b[index];
    return other !== undefined && region.every((value, field) => value === other[field]);
  });
}
