import type { Vec2 } from "../../../game";
import type { Scene } from "../../../scene/scene";
import type { RendererStatus, SceneRendererTarget } from "../../../scene/sceneRenderer";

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
};

// What the probe page offers the engine tests on window.sceneProbe.
export type SceneProbe = {
  readonly statuses: RendererStatus[];
  create(target: SceneRendererTarget): void;
  update(scene: Scene): void;
  // Plays with a clock that counts its calls and returns the given hint.
  setPlaying(playing: boolean, hint?: ProbeHint): void;
  dispose(): void;
  // Animation-frame callbacks the page has run since the last reset.
  frames(): number;
  clockCalls(): number;
  resetCounts(): void;
  canvas(): CanvasState;
  sizeStage(width: number, height: number): void;
  loseContext(): boolean;
  // Stands in for the page being hidden or shown again.
  setHidden(hidden: boolean): void;
};

declare global {
  var sceneProbe: SceneProbe;
}
