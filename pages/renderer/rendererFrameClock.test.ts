import { describe, expect, it } from "vitest";
import { createFakeFrameClock } from "../scene/testing/fakeFrameClock";
import { createRendererFrameClock, type FrameTick } from "./rendererFrameClock";

const displayFrameMs = 1000 / 60;

function setUp(start = 1000) {
  const frames = createFakeFrameClock(start);
  const ticks: FrameTick[] = [];
  const clock = createRendererFrameClock(frames, (tick) => ticks.push(tick));
  const runDisplayFrames = (count: number): void => {
    for (let index = 0; index < count; index += 1) frames.runFrame(frames.time + displayFrameMs);
  };
  return { frames, ticks, clock, runDisplayFrames };
}

describe("renderer frame clock", () => {
  it.each([
    { label: "60 while playing", fps: 60, ticks: 60 },
    { label: "30 otherwise", fps: 30, ticks: 30 },
  ])("ticks at most $label frames per second on a 60 Hz display", ({ fps, ticks: expected }) => {
    const { clock, ticks, runDisplayFrames } = setUp();
    clock.setMaxFps(fps);
    clock.start();
    runDisplayFrames(60);
    expect(ticks).toHaveLength(expected);
    expect(ticks.reduce((sum, tick) => sum + tick.deltaMS, 0)).toBeCloseTo((expected * 1000) / fps, 5);
  });

  it("hands each tick the frame's own time", () => {
    const { clock, frames, ticks } = setUp();
    clock.setMaxFps(60);
    clock.start();
    frames.runFrame(1016.7);
    expect(ticks).toEqual([{ time: 1016.7, deltaMS: expect.closeTo(16.7, 5) }]);
  });

  it("requests no frame once stopped, and does not count the pause as animation time", () => {
    const { clock, frames, ticks, runDisplayFrames } = setUp();
    clock.setMaxFps(60);
    clock.start();
    runDisplayFrames(2);
    clock.stop();
    expect(frames.pending).toBe(0);

    frames.time += 5000;
    clock.start();
    runDisplayFrames(1);
    expect(ticks.at(-1)?.deltaMS).toBeCloseTo(displayFrameMs, 5);
  });

  it("stays stopped when a tick stops it", () => {
    const frames = createFakeFrameClock();
    const clock = createRendererFrameClock(frames, () => clock.stop());
    clock.setMaxFps(60);
    clock.start();
    frames.runFrame(frames.time + displayFrameMs);
    expect(clock.running).toBe(false);
    expect(frames.pending).toBe(0);
  });
});
