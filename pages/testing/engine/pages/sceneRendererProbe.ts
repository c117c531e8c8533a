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
