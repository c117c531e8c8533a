import { describe, expect, it } from "vitest";
import { advancePlayback, motionFrameMs, reducedFrame, type PlaybackTrack } from "./motionFrames";

const walk: PlaybackTrack = { count: 4, frameMs: motionFrameMs("walk"), loops: true };
const melee: PlaybackTrack = { count: 4, frameMs: motionFrameMs("melee"), loops: false };

describe("advancePlayback", () => {
  it.each([
    { label: "walk within a frame", track: walk, from: 0, into: 0, ms: 119, frame: 0, intoMs: 119, completed: false },
    { label: "walk onto the next frame", track: walk, from: 0, into: 100, ms: 20, frame: 1, intoMs: 0, completed: false },
    { label: "walk wraps around", track: walk, from: 3, into: 0, ms: 250, frame: 1, intoMs: 10, completed: false },
    { label: "melee short of its end", track: melee, from: 0, into: 0, ms: 299, frame: 2, intoMs: 99, completed: false },
    { label: "melee reaches its last frame", track: melee, from: 0, into: 0, ms: 300, frame: 3, intoMs: 0, completed: true },
    { label: "melee holds past its end", track: melee, from: 2, into: 50, ms: 5000, frame: 3, intoMs: 0, completed: true },
    { label: "a one-shot already on its last frame", track: melee, from: 3, into: 0, ms: 0, frame: 3, intoMs: 0, completed: true },
    { label: "time that runs back", track: walk, from: 1, into: 30, ms: -500, frame: 1, intoMs: 30, completed: false },
  ])("$label", ({ track, from, into, ms, frame, intoMs, completed }) => {
    expect(advancePlayback({ frame: from, intoFrameMs: into, completed: false }, ms, track)).toEqual({
      frame,
      intoFrameMs: intoMs,
      completed,
    });
  });

  it("depends on elapsed time only, not on how it was sliced into display frames", () => {
    const sliced = [16, 17, 16, 17, 16, 17, 16, 17, 16, 17, 16, 17, 16, 17].reduce(
      (playback, ms) => advancePlayback(playback, ms, walk),
      { frame: 0, intoFrameMs: 0, completed: false },
    );
    const whole = advancePlayback({ frame: 0, intoFrameMs: 0, completed: false }, 231, walk);
    expect(sliced).toEqual(whole);
  });
});

describe("reducedFrame", () => {
  it.each([
    { kind: "idle" as const, count: 4, frame: 0 },
    { kind: "walk" as const, count: 4, frame: 0 },
    { kind: "melee" as const, count: 4, frame: 2 },
    { kind: "throw" as const, count: 2, frame: 1 },
    { kind: "hit" as const, count: 2, frame: 1 },
    { kind: "stun" as const, count: 2, frame: 1 },
  ])("$kind shows frame $frame", ({ kind, count, frame }) => {
    expect(reducedFrame(kind, count)).toBe(frame);
  });
});
