import { Container, Graphics, Sprite, type Texture, type Ticker } from "pixi.js";
import type { SceneCharacter } from "../scene/scene";
import {
  advancePlayback,
  animationLoops,
  bodyAnimationFor,
  motionFrameMs,
  reducedFrame,
  restingFrame,
  stunStarFrameMs,
  type BodyAnimation,
  type Playback,
  type PlaybackTrack,
} from "./motionFrames";
import { setPoint, type MarkChanged } from "./stageChanges";

export type CharacterFrames = Readonly<Record<BodyAnimation, readonly Texture[]>>;

export type CharacterView = {
  readonly container: Container;
  apply(character: SceneCharacter, reduced: boolean, running: boolean): void;
  syncMotion(reduced: boolean, running: boolean): void;
  layout(x: number, y: number, size: number): void;
  update(ticker: Pick<Ticker, "deltaMS">): void;
  readonly playing: boolean;
  // Milliseconds until a playing animation shows its next frame; Infinity when none plays.
  readonly msToNextFrame: number;
  destroy(): void;
};

const barBackground = 0x171923;
const barFill = 0x8dde8c;

export function createCharacterView(
  frames: CharacterFrames,
  stunFrames: readonly Texture[],
  changed: MarkChanged,
): CharacterView {
  const container = new Container({ eventMode: "none", interactiveChildren: false });
  const body = new Sprite({ label: "body", roundPixels: true });
  const stars = new Sprite({ label: "stun", roundPixels: true, anchor: 0.5, visible: false });
  const bar = new Graphics({ label: "hp" });
  container.addChild(body, stars, bar);

  const starTrack: PlaybackTrack = { count: stunFrames.length, frameMs: stunStarFrameMs, loops: true };
  let character: SceneCharacter | undefined;
  let mirror = 1;
  let bodyFrames: readonly Texture[] = [];
  let bodyTrack: PlaybackTrack = { count: 0, frameMs: 1, loops: false };
  let bodyPlayback: Playback = { frame: 0, intoFrameMs: 0, completed: false };
  let starPlayback: Playback = { frame: 0, intoFrameMs: 0, completed: false };
  let bodyPlays = false;
  let starsPlay = false;
  let size: number | undefined;
  let drawnBar: { size: number; hp: number | undefined } | undefined;

  function showBodyFrame(frame: number): void {
    bodyPlayback = { frame, intoFrameMs: 0, completed: bodyPlayback.completed };
    const texture = bodyFrames[frame];
    if (texture === undefined) return;
    if (body.texture !== texture) changed();
    body.texture = texture;
    // Frames of one sheet may carry different pivots; the feet stay put only
    // when the anchor follows the frame on screen.
    setPoint(body.anchor, texture.defaultAnchor?.x ?? 0.5, texture.defaultAnchor?.y ?? 0.5, changed);
    placeBody();
  }

  function showStarFrame(frame: number): void {
    starPlayback = { frame, intoFrameMs: 0, completed: false };
    const texture = stunFrames[frame];
    if (texture !== undefined && stars.texture !== texture) {
      stars.texture = texture;
      changed();
    }
    placeStars();
  }

  function placeBody(): void {
    if (size === undefined) return;
    const cell = body.texture.orig.height;
    if (cell <= 0) return;
    setPoint(body.scale, (mirror * size) / cell, size / cell, changed);
    setPoint(body.position, 0, size * (body.anchor.y - 0.5), changed);
  }

  function placeStars(): void {
    if (size === undefined) return;
    const cell = stars.texture.orig.height;
    if (cell <= 0) return;
    setPoint(stars.scale, (0.55 * size) / cell, (0.55 * size) / cell, changed);
    setPoint(stars.position, 0, -0.65 * size, changed);
  }

  function drawBar(hp: number | undefined, barSize: number): void {
    if (drawnBar !== undefined && drawnBar.size === barSize && drawnBar.hp === hp) return;
    drawnBar = { size: barSize, hp };
    changed();
    bar.clear();
    if (hp === undefined) return;
    const width = 0.65 * barSize;
    const height = Math.max(4, 0.06 * barSize);
    const top = 0.42 * barSize;
    bar.roundRect(-width / 2, top, width, height, height / 2).fill(barBackground);
    const filled = ((width - 2) * hp) / 50;
    if (filled > 0) bar.rect(-width / 2 + 1, top + 1, filled, height - 2).fill(barFill);
  }

  function syncMotion(reduced: boolean, running: boolean): void {
    if (character === undefined) return;
    const { kind } = character.motion;
    if (!running) {
      bodyPlays = false;
      starsPlay = false;
    } else if (reduced) {
      bodyPlays = false;
      starsPlay = false;
      showBodyFrame(reducedFrame(kind, bodyFrames.length));
      showStarFrame(0);
    } else {
      bodyPlays = kind !== "stun" && !bodyPlayback.completed;
      starsPlay = stars.visible;
    }
  }

  return {
    container,
    apply(next, reduced, running) {
      const earlier = character;
      const motionChanged =
        earlier === undefined ||
        earlier.motion.kind !== next.motion.kind ||
        earlier.motion.actionId !== next.motion.actionId;
      character = next;
      container.label = `character:${next.id}`;
      // A character that stops keeps looking the way it last looked.
      if (next.facing.x !== 0) mirror = next.facing.x < 0 ? -1 : 1;
      if (motionChanged) {
        const animation = bodyAnimationFor(next.motion.kind);
        bodyFrames = frames[animation];
        bodyTrack = { count: bodyFrames.length, frameMs: motionFrameMs(animation), loops: animationLoops(animation) };
        bodyPlayback = { frame: 0, intoFrameMs: 0, completed: false };
        bodyPlays = false;
        showBodyFrame(restingFrame(next.motion.kind, bodyFrames.length));
        const stunned = next.motion.kind === "stun";
        if (stars.visible !== stunned) changed();
        stars.visible = stunned;
        starsPlay = false;
        showStarFrame(0);
      }
      placeBody();
      syncMotion(reduced, running);
    },
    syncMotion,
    layout(x, y, nextSize) {
      setPoint(container.position, Math.round(x), Math.round(y), changed);
      size = nextSize;
      placeBody();
      placeStars();
      drawBar(character?.hp, nextSize);
    },
    update(ticker) {
      if (bodyPlays) {
        const before = bodyPlayback.frame;
        const after = advancePlayback(bodyPlayback, ticker.deltaMS, bodyTrack);
        if (after.frame !== before) showBodyFrame(after.frame);
        bodyPlayback = after;
        if (after.completed) bodyPlays = false;
      }
      if (stars.visible && starsPlay) {
        const before = starPlayback.frame;
        const after = advancePlayback(starPlayback, ticker.deltaMS, starTrack);
        if (after.frame !== before) showStarFrame(after.frame);
        starPlayback = after;
      }
    },
    get playing() {
      return bodyPlays || (stars.visible && starsPlay);
    },
    get msToNextFrame() {
      const bodyMs = bodyPlays ? bodyTrack.frameMs - bodyPlayback.intoFrameMs : Infinity;
      const starsMs = stars.visible && starsPlay ? starTrack.frameMs - starPlayback.intoFrameMs : Infinity;
      return Math.min(bodyMs, starsMs);
    },
    destroy() {
      // Textures belong to the renderer's sheets and outlive every view.
      container.destroy({ children: true });
    },
  };
}
