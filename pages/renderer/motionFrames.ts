import type { CharacterMotionKind } from "../scene/scene";

export type BodyAnimation = "idle" | "walk" | "melee" | "throw" | "hit";

export const bodyAnimations: readonly BodyAnimation[] = ["idle", "walk", "melee", "throw", "hit"];

const frameMsByAnimation: Readonly<Record<BodyAnimation, number>> = {
  idle: 220,
  walk: 120,
  melee: 100,
  throw: 150,
  hit: 220,
};

export const stunStarFrameMs = 120;

export function motionFrameMs(animation: BodyAnimation): number {
  return frameMsByAnimation[animation];
}

export function bodyAnimationFor(kind: CharacterMotionKind): BodyAnimation {
  return kind === "stun" ? "hit" : kind;
}

export function animationLoops(animation: BodyAnimation): boolean {
  return animation === "idle" || animation === "walk";
}

// A stun holds the last hit frame; every other motion starts from its first.
export function restingFrame(kind: CharacterMotionKind, count: number): number {
  return kind === "stun" ? count - 1 : 0;
}

// With reduced effects one pose stands for the whole motion: the middle of a
// one-shot shows the action itself rather than its wind-up.
export function reducedFrame(kind: CharacterMotionKind, count: number): number {
  if (kind === "stun") return count - 1;
  return animationLoops(bodyAnimationFor(kind)) ? 0 : Math.floor(count / 2);
}

export type Playback = {
  frame: number;
  intoFrameMs: number;
  completed: boolean;
};

export type PlaybackTrack = {
  count: number;
  frameMs: number;
  loops: boolean;
};

// Frames follow elapsed milliseconds, never display frames, so an animation
// runs at the same speed at 30 and at 60 frames per second.
export function advancePlayback(playback: Playback, elapsedMs: number, track: PlaybackTrack): Playback {
  const last = track.count - 1;
  if (!track.loops && playback.frame >= last) return { frame: Math.max(0, last), intoFrameMs: 0, completed: true };
  const total = playback.intoFrameMs + (Number.isFinite(elapsedMs) && elapsedMs > 0 ? elapsedMs : 0);
  const steps = Math.floor(total / track.frameMs);
  const intoFrameMs = total - steps * track.frameMs;
  if (track.loops) return { frame: (playback.frame + steps) % track.count, intoFrameMs, completed: false };
  const frame = playback.frame + steps;
  if (frame >= last) return { frame: last, intoFrameMs: 0, completed: true };
  return { frame, intoFrameMs, completed: false };
}
