import type { ObservablePoint } from "pixi.js";

// Called by whatever alters the picture, so that a still stage costs no drawing at all.
export type MarkChanged = () => void;

export type StageChanges = {
  mark: MarkChanged;
  // Whether anything changed since the last call; the caller then draws.
  take(): boolean;
};

export function createStageChanges(): StageChanges {
  let changed = true;
  return {
    mark() {
      changed = true;
    },
    take() {
      const was = changed;
      changed = false;
      return was;
    },
  };
}

export function setPoint(point: ObservablePoint, x: number, y: number, changed: MarkChanged): void {
  if (point.x === x && point.y === y) return;
  point.set(x, y);
  changed();
}
