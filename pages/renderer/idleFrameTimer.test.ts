import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createIdleFrameTimer } from "./idleFrameTimer";
import type { FrameTick } from "./rendererFrameClock";

beforeEach(() => {
  vi.useFakeTimers({ now: 1000 });
});

afterEach(() => {
  vi.useRealTimers();
});

function setUp() {
  const ticks: FrameTick[] = [];
  const timer = createIdleFrameTimer(() => Date.now(), (tick) => ticks.push(tick));
  return { ticks, timer };
}

describe("idle frame timer", () => {
  it("ticks once, at the asked time and not before, with the time since it started", () => {
    const { ticks, timer } = setUp();
    timer.tickAfterLast(220);
    vi.advanceTimersByTime(219);
    expect(ticks).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(ticks).toEqual([{ time: 1220, deltaMS: 220 }]);
    vi.advanceTimersByTime(1000);
    expect(ticks).toHaveLength(1);
  });

  it.each([
    { label: "the same boundary asked again later", first: 220, afterMs: 100, second: 220, firesAt: 1220 },
    { label: "an earlier boundary", first: 220, afterMs: 50, second: 75, firesAt: 1075 },
    { label: "a boundary already passed", first: 220, afterMs: 100, second: 40, firesAt: 1100 },
  ])("counts $label from the last tick, not from the asking", ({ first, afterMs, second, firesAt }) => {
    const { ticks, timer } = setUp();
    timer.tickAfterLast(first);
    vi.advanceTimersByTime(afterMs);
    timer.tickAfterLast(second);
    vi.advanceTimersByTime(1000);
    expect(ticks).toEqual([{ time: firesAt, deltaMS: firesAt - 1000 }]);
  });

  it("hands over the elapsed time on request and counts the next tick from then", () => {
    const { ticks, timer } = setUp();
    expect(timer.takeElapsed()).toBe(0);
    timer.tickAfterLast(220);
    vi.advanceTimersByTime(100);
    expect(timer.takeElapsed()).toBe(100);
    vi.advanceTimersByTime(120);
    expect(ticks).toEqual([{ time: 1220, deltaMS: 120 }]);
  });

  it("stops: no tick comes, and a new start counts from then", () => {
    const { ticks, timer } = setUp();
    timer.tickAfterLast(220);
    vi.advanceTimersByTime(100);
    timer.stop();
    vi.advanceTimersByTime(1000);
    expect([ticks, timer.running, timer.takeElapsed()]).toEqual([[], false, 0]);
    timer.tickAfterLast(220);
    vi.advanceTimersByTime(220);
    expect(ticks).toEqual([{ time: 2320, deltaMS: 220 }]);
  });
});
