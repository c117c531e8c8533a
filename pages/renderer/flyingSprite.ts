import { Sprite, type Texture } from "pixi.js";
import { advancePlayback, type Playback, type PlaybackTrack } from "./motionFrames";
import { setPoint, type MarkChanged } from "./stageChanges";

export type FlyingSprite = {
  readonly sprite: Sprite;
  // Re-decides visibility and playback after any change of effects or visibility.
  sync(reduced: boolean, running: boolean): void;
  update(deltaMS: number): void;
  place(x: number, y: number, cellPixels: number): void;
  readonly playing: boolean;
  // Milliseconds until the next frame shows; Infinity when it does not play.
  readonly msToNextFrame: number;
  destroy(): void;
};

export type FlyingSpriteOptions = {
  label: string;
  frames: readonly Texture[];
  frameMs: number;
  loops: boolean;
  hiddenWhenReduced: boolean;
  changed: MarkChanged;
};

export function createFlyingSprite(options: FlyingSpriteOptions): FlyingSprite {
  const { frames, changed } = options;
  const first = frames[0];
  const sprite = new Sprite({ label: options.label, roundPixels: true, anchor: 0.5, eventMode: "none" });
  if (first !== undefined) sprite.texture = first;
  const track: PlaybackTrack = { count: frames.length, frameMs: options.frameMs, loops: options.loops };
  let playback: Playback = { frame: 0, intoFrameMs: 0, completed: false };
  let plays = false;

  function show(frame: number): void {
    const texture = frames[frame];
    if (texture === undefined || sprite.texture === texture) return;
    sprite.texture = texture;
    changed();
  }

  return {
    sprite,
    sync(reduced, running) {
      const visible = !(options.hiddenWhenReduced && reduced);
      if (sprite.visible !== visible) changed();
      sprite.visible = visible;
      if (!running) {
        plays = false;
      } else if (reduced) {
        plays = false;
        // Only the picture rests on the first frame; the playback keeps its
        // place, so an effect under way is never started over.
        show(0);
      } else {
        show(playback.frame);
        plays = !playback.completed;
      }
    },
    update(deltaMS) {
      if (!plays) return;
      playback = advancePlayback(playback, deltaMS, track);
      show(playback.frame);
      if (playback.completed) plays = false;
    },
    place(x, y, cellPixels) {
      setPoint(sprite.position, Math.round(x), Math.round(y), changed);
      const cell = sprite.texture.orig.height;
      if (cell > 0) setPoint(sprite.scale, cellPixels / cell, cellPixels / cell, changed);
    },
    get playing() {
      return plays;
    },
    get msToNextFrame() {
      return plays ? track.frameMs - playback.intoFrameMs : Infinity;
    },
    destroy() {
      sprite.destroy();
    },
  };
}
