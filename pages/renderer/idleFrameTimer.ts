import type { FrameTick } from "./rendererFrameClock";

export type IdleFrameTimer = {
  // Ticks once, the given milliseconds after the previous tick (or after now when stopped);
  // a later call replaces an earlier one without moving the time the ticks count from.
  tickAfterLast(ms: number): void;
  // Hands the stage the time since the last tick, as if a tick happened now, without drawing.
  takeElapsed(): number;
  stop(): void;
  readonly running: boolean;
};

// A still stage whose only motion is frame-timed animation changes its picture a few times
// a second; a timer to the next frame boundary costs nothing between them, where display
// frames would wake the page thirty times a second to draw the same picture.
export function createIdleFrameTimer(now: () => number, onTick: (tick: FrameTick) => void): IdleFrameTimer {
  let pending: ReturnType<typeof setTimeout> | undefined;
  let running = false;
  let lastTickTime = 0;

  function cancel(): void {
    if (pending !== undefined) clearTimeout(pending);
    pending = undefined;
  }

  function fire(): void {
    pending = undefined;
    const time = now();
    const deltaMS = Math.max(0, time - lastTickTime);
    lastTickTime = time;
    onTick({ time, deltaMS });
  }

  return {
    tickAfterLast(ms) {
      if (!running) lastTickTime = now();
      running = true;
      cancel();
      pending = setTimeout(fire, Math.max(0, lastTickTime + ms - now()));
    },
    takeElapsed() {
      if (!running) return 0;
      const time = now();
      const elapsed = Math.max(0, time - lastTickTime);
      lastTickTime = time;
      return elapsed;
    },
    stop() {
      running = false;
      cancel();
    },
    get running() {
      return running;
    },
  };
}
