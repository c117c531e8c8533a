import type { FrameClock } from "../frameClock";

export type FakeFrameClock = FrameClock & {
  time: number;
  readonly pending: number;
  runFrame(time: number): void;
};

export function createFakeFrameClock(start = 1000): FakeFrameClock {
  const callbacks = new Map<number, (time: number) => void>();
  let nextHandle = 1;
  const clock: FakeFrameClock = {
    time: start,
    get pending() {
      return callbacks.size;
    },
    now: () => clock.time,
    requestFrame(callback) {
      const handle = nextHandle;
      nextHandle += 1;
      callbacks.set(handle, callback);
      return handle;
    },
    cancelFrame(handle) {
      callbacks.delete(handle);
    },
    runFrame(time) {
      clock.time = time;
      const due = [...callbacks.values()];
      callbacks.clear();
      for (const callback of due) callback(time);
    },
  };
  return clock;
}
