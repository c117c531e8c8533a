import type { FrameClock } from "../scene/frameClock";

export type FrameTick = { time: number; deltaMS: number };

export type RendererFrameClock = {
  start(): void;
  stop(): void;
  setMaxFps(fps: number): void;
  readonly running: boolean;
};

// Display frames arrive on vsync with a little jitter; without this slack a
// 60 Hz display capped at 60 frames per second would drop every other frame.
const vsyncSlackMs = 1;

export function createRendererFrameClock(frames: FrameClock, onTick: (tick: FrameTick) => void): RendererFrameClock {
  let minIntervalMs = 1000 / 30;
  let pending: number | undefined;
  let running = false;
  let lastTickTime = 0;

  function request(): void {
    pending = frames.requestFrame(frame);
  }

  function frame(time: number): void {
    pending = undefined;
    if (!running) return;
    if (time - lastTickTime < minIntervalMs - vsyncSlackMs) {
      request();
      return;
    }
    const deltaMS = Math.max(0, time - lastTickTime);
    lastTickTime = time;
    onTick({ time, deltaMS });
    if (running && pending === undefined) request();
  }

  return {
    start() {
      if (running) return;
      running = true;
      // Time spent stopped is not animation time: the first tick after a
      // pause advances by one frame's worth, not by the whole pause.
      lastTickTime = frames.now();
      request();
    },
    stop() {
      running = false;
      if (pending !== undefined) frames.cancelFrame(pending);
      pending = undefined;
    },
    setMaxFps(fps) {
      minIntervalMs = 1000 / fps;
    },
    get running() {
      return running;
    },
  };
}
