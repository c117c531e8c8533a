import type { Bounds } from "../game";
import type { FitLayout } from "./scene";

export function fitLayout(bounds: Bounds, surfaceWidth: number, surfaceHeight: number): FitLayout {
  const scale = Math.min(surfaceWidth / bounds.width, surfaceHeight / bounds.height);
  return {
    scale,
    left: (surfaceWidth - bounds.width * scale) / 2,
    top: (surfaceHeight - bounds.height * scale) / 2,
    size: Math.min(96, bounds.width / 2, bounds.height) * scale,
  };
}
