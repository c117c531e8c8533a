import type { SurfaceSize } from "./sceneStage";

// A rectangle in the surface's CSS pixels.
export type Box = { x: number; y: number; width: number; height: number };

export type CanvasBoxRule = {
  // Room around what is drawn, for strokes and pixels the bounds round away.
  margin: number;
  // Edges snap outward to this grid, so that small moves keep the canvas as it is.
  grid: number;
};

export const canvasBoxRule: CanvasBoxRule = { margin: 16, grid: 64 };

export function sameBox(a: Box, b: Box): boolean {
  return a.x === b.x && a.y === b.y && a.width === b.width && a.height === b.height;
}

export function containsBox(outer: Box, inner: Box): boolean {
  return (
    inner.x >= outer.x &&
    inner.y >= outer.y &&
    inner.x + inner.width <= outer.x + outer.width &&
    inner.y + inner.height <= outer.y + outer.height
  );
}

export function unionBox(a: Box, b: Box): Box {
  const x = Math.min(a.x, b.x);
  const y = Math.min(a.y, b.y);
  return {
    x,
    y,
    width: Math.max(a.x + a.width, b.x + b.width) - x,
    height: Math.max(a.y + a.height, b.y + b.height) - y,
  };
}

function snapped(low: number, high: number, extent: number, rule: CanvasBoxRule): [number, number] {
  const start = Math.max(0, Math.floor((low - rule.margin) / rule.grid) * rule.grid);
  const end = Math.min(extent, Math.ceil((high + rule.margin) / rule.grid) * rule.grid);
  // What lies wholly off the surface still gets a canvas of one pixel, inside the surface.
  if (end <= start) return [Math.min(start, extent - 1), 1];
  return [start, end - start];
}

// The canvas that holds the drawn bounds: grown by the margin, snapped outward to the grid and
// kept on the surface. Nothing drawn gives one pixel in the corner.
export function canvasBoxFor(drawn: Box | undefined, surface: SurfaceSize, rule: CanvasBoxRule = canvasBoxRule): Box {
  if (drawn === undefined || drawn.width <= 0 || drawn.height <= 0) return { x: 0, y: 0, width: 1, height: 1 };
  const [x, width] = snapped(drawn.x, drawn.x + drawn.width, surface.width, rule);
  const [y, height] = snapped(drawn.y, drawn.y + drawn.height, surface.height, rule);
  return { x, y, width, height };
}

export type CanvasBoxKeeper = {
  // The box the canvas should have now, given the box the drawing wants.
  next(wanted: Box, time: number): Box;
  // Milliseconds until a wanted smaller box takes over; undefined when none waits.
  msToShrink(time: number): number | undefined;
  readonly current: Box | undefined;
};

// Growing is at once, so nothing drawn is cut off; shrinking waits until the smaller box has
// been wanted for shrinkAfterMs, so a sprite moving back and forth does not resize the canvas
// (and so reallocate and clear it) on every frame.
export function createCanvasBoxKeeper(shrinkAfterMs: number): CanvasBoxKeeper {
  let current: Box | undefined;
  let smallerSince: number | undefined;

  return {
    next(wanted, time) {
      if (current === undefined) {
        current = wanted;
      } else if (!containsBox(current, wanted)) {
        // What the union holds beyond the wanted box counts as not needed from now on.
        current = unionBox(current, wanted);
        smallerSince = sameBox(current, wanted) ? undefined : time;
      } else if (sameBox(current, wanted)) {
        smallerSince = undefined;
      } else {
        smallerSince ??= time;
        if (time - smallerSince >= shrinkAfterMs) {
          current = wanted;
          smallerSince = undefined;
        }
      }
      return current;
    },
    msToShrink(time) {
      return smallerSince === undefined ? undefined : Math.max(0, smallerSince + shrinkAfterMs - time);
    },
    get current() {
      return current;
    },
  };
}
