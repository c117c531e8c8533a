import type { Vec2 } from "../../../game";
import type { ReducedEffectsTarget } from "../../../host/reducedEffects";
import type { RendererStatus } from "../../../renderer/sceneRenderer";
import type { Scene } from "../../../scene/scene";

// The page the renderer draws for, which decides what the host is asked.
export type ProbeTarget = ReducedEffectsTarget;

export type ProbeHint = { previous: readonly { position: Vec2 }[]; alpha: number };

export type CanvasState = {
  attached: boolean;
  role: string | null;
  label: string | null;
  description: string | null;
  bufferWidth: number;
  bufferHeight: number;
  cssWidth: string;
  cssHeight: string;
  // Where the canvas sits inside the stage element.
  cssLeft: string;
  cssTop: string;
};

// One display object of the renderer's stage as the engine tests read it. Positions and
// sizes are CSS pixels of the surface; the groups themselves are never scaled.
export type DrawnObject = {
  label: string;
  // Shown, together with every group above it.
  visible: boolean;
  x: number;
  y: number;
  width: number;
  height: number;
  text?: string;
  // The frame a sprite shows, and the sheet that frame was cut from.
  frame?: string;
  sheet?: string;
  children: DrawnObject[];
};

// What the probe page offers the engine tests on window.sceneProbe.
export type SceneProbe = {
  readonly statuses: RendererStatus[];
  create(target: ProbeTarget): void;
  update(scene: Scene): void;
  // Plays with a clock that counts its calls and returns the given hint.
  setPlaying(playing: boolean, hint?: ProbeHint): void;
  dispose(): void;
  // Animation-frame callbacks the page has run since the last reset.
  frames(): number;
  clockCalls(): number;
  // Pictures the renderer drew since the last reset.
  renders(): number;
  resetCounts(): void;
  canvas(): CanvasState;
  // The stage the renderer last drew, in drawing order; empty before the first
  // drawing, and with the canvas fallback, which the library's hook does not report.
  drawn(): DrawnObject[];
  sizeStage(width: number, height: number): void;
  loseContext(): boolean;
  // Stands in for the page being hidden or shown again.
  setHidden(hidden: boolean): void;
};

declare global {
  var sceneProbe: SceneProbe;
}
