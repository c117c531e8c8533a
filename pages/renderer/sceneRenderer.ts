import type { Container, Renderer } from "pixi.js";
import { defaultScene } from "../scene/defaultScene";
import { traceFrame, traceMark } from "../scene/trace";
import { pageFrameClock } from "../scene/frameClock";
import type { InterpolationHint } from "../scene/localSessionTypes";
import type { Scene } from "../scene/scene";
import { validateScene } from "../scene/sceneValidation";
import { canvasBoxFor, createCanvasBoxKeeper, sameBox, type Box } from "./canvasBox";
import { watchPageConditions, type PageConditions } from "./pageConditions";
import { createIdleFrameTimer } from "./idleFrameTimer";
import { createRendererFrameClock, type FrameTick } from "./rendererFrameClock";
import type { RendererFrames } from "./rendererFrames";
import { sceneAriaDescription, sceneAriaLabel } from "./sceneAccessibleText";
import type { SceneStage, SurfaceSize } from "./sceneStage";
import type { LoadedSheet } from "./sheetLoader";
import { createStageChanges } from "./stageChanges";
import { watchContextLoss } from "./webglLoss";

export type RendererStatus = "loading" | "ready" | "error";
export type SceneClock = (time: number) => InterpolationHint | undefined;

// Handed in by the page, so that drawing code never speaks to the host bridge itself.
export type RendererServices = {
  subscribeReducedEffects(onValue: (reduced: boolean) => void, onError: (error: unknown) => void): () => void;
  reportFailure(): Promise<void>;
};

export type SceneRenderer = {
  setPlaying(playing: boolean, clock?: SceneClock): void;
  update(scene: Scene): void;
  dispose(): void;
};

const playingFps = 60;
// Long enough that a character dragged or bobbing about does not resize the canvas back and forth.
const canvasShrinkAfterMs = 2000;

function pixelRatio(): number {
  return window.devicePixelRatio || 1;
}

function elementSize(element: HTMLElement): SurfaceSize {
  return { width: Math.max(1, element.clientWidth), height: Math.max(1, element.clientHeight) };
}

// The canvas sits at its box inside the element, which must then be its containing block.
function placeCanvasIn(element: HTMLElement, canvas: HTMLCanvasElement): void {
  if (getComputedStyle(element).position === "static") element.style.position = "relative";
  canvas.style.position = "absolute";
  element.append(canvas);
}

export function createSceneRenderer(
  element: HTMLElement,
  onStatus: (status: RendererStatus) => void,
  services: RendererServices,
): SceneRenderer {
  let disposed = false;
  let failed = false;
  let starting = true;
  let ready = false;
  let renderer: Renderer | undefined;
  let stage: Container | undefined;
  let sceneStage: SceneStage | undefined;
  let frames: RendererFrames | undefined;
  let conditions: PageConditions | undefined;
  let endContextWatch: (() => void) | undefined;
  let endPreference: (() => void) | undefined;
  const sheets: LoadedSheet[] = [];
  let surface: SurfaceSize = elementSize(element);
  // The canvas covers only what is drawn, during play too: without a GPU every pixel of it is
  // composited on every frame, however much of it is transparent, and growing it to the whole
  // surface as play begins made the first frames of play so slow that play ended as stalled.
  let canvasBoxes = createCanvasBoxKeeper(canvasShrinkAfterMs);
  let canvasBox: Box | undefined;
  let shrinkTimer: ReturnType<typeof setTimeout> | undefined;
  let lastScene: Scene | undefined;
  let playing = false;
  let clock: SceneClock | undefined;
  let preferenceReduced = true;
  const frameClock = createRendererFrameClock(pageFrameClock, guarded(frameStep));
  const idleTimer = createIdleFrameTimer(pageFrameClock.now, guarded(idleStep));
  const changes = createStageChanges();

  const stopped = (): boolean => disposed || failed;
  const visible = (): boolean => conditions?.visible ?? false;
  const reduced = (): boolean => preferenceReduced || (conditions?.prefersReducedMotion ?? false);

  function guarded<Args extends unknown[]>(step: (...args: Args) => void): (...args: Args) => void {
    return (...args) => {
      try {
        step(...args);
      } catch (error) {
        fail(error);
      }
    };
  }

  function fail(error: unknown): void {
    if (failed) return;
    failed = true;
    if (!starting) tearDown();
    if (disposed) return;
    console.error("오버레이 캐릭터 렌더링 실패", error);
    onStatus("error");
    services.reportFailure().catch((reportError: unknown) => {
      console.error("오버레이 렌더 오류 보고 실패", reportError);
    });
  }

  function tearDown(): void {
    ready = false;
    frameClock.stop();
    idleTimer.stop();
    clearTimeout(shrinkTimer);
    conditions?.end();
    conditions = undefined;
    endPreference?.();
    endPreference = undefined;
    if (renderer !== undefined) {
      endContextWatch?.();
      sceneStage?.destroy();
      stage?.destroy({ children: true });
      renderer.destroy({ removeView: true });
    }
    renderer = undefined;
    stage = undefined;
    sceneStage = undefined;
    frames = undefined;
    endContextWatch = undefined;
    for (const sheet of sheets) sheet.destroy();
    sheets.length = 0;
    lastScene = undefined;
    clock = undefined;
  }

  function renderStage(): void {
    if (renderer === undefined || stage === undefined || !changes.take()) return;
    fitCanvas(renderer, stage);
    renderer.render(stage);
    traceMark("render");
  }

  function fitCanvas(target: Renderer, drawnStage: Container): void {
    const time = pageFrameClock.now();
    const box = canvasBoxes.next(canvasBoxFor(drawnStage.getLocalBounds(), surface), time);
    if (canvasBox === undefined || !sameBox(box, canvasBox)) {
      canvasBox = box;
      target.resize(box.width, box.height, pixelRatio());
      const canvas = target.canvas as HTMLCanvasElement;
      canvas.style.left = `${box.x}px`;
      canvas.style.top = `${box.y}px`;
      drawnStage.position.set(-box.x, -box.y);
    }
    clearTimeout(shrinkTimer);
    const shrinkInMs = canvasBoxes.msToShrink(time);
    if (shrinkInMs !== undefined) shrinkTimer = setTimeout(guarded(shrinkStep), shrinkInMs);
  }

  function shrinkStep(): void {
    if (!ready || frameClock.running || !visible()) return;
    changes.mark();
    renderStage();
  }

  // Display frames only while play moves things; otherwise a timer to the next animation frame.
  function decideClock(): void {
    const animating = !reduced() && (sceneStage?.playing ?? false);
    if (visible() && playing) frameClock.start();
    else frameClock.stop();
    if (visible() && !playing && animating) idleTimer.tickAfterLast(sceneStage?.msToNextFrame ?? Infinity);
    else idleTimer.stop();
  }

  function refresh(): void {
    decideClock();
    if (!playing) sceneStage?.layout(surface);
    if (!frameClock.running && visible()) renderStage();
  }

  function currentScene(): Scene {
    return lastScene ?? defaultScene(surface.width, surface.height);
  }

  function drawScene(scene: Scene): void {
    if (sceneStage === undefined || renderer === undefined || frames === undefined) return;
    const skins = scene.characters.map((character) => character.skin);
    const { characters } = frames;
    if (skins.every((skin) => characters.frames(skin) !== undefined)) {
      // The texts describe the picture, so they change with it; an unknown skin never gets here.
      const canvas = renderer.canvas as HTMLCanvasElement;
      canvas.setAttribute("aria-label", sceneAriaLabel(scene));
      canvas.setAttribute("aria-description", sceneAriaDescription(scene));
      sceneStage.draw(scene, reduced(), visible());
      characters.keepOnly(skins);
      return;
    }
    // The picture keeps the last drawn scene until the new skin's sheet is in.
    characters.load(skins).then((complete) => {
      if (complete && ready && !stopped()) guarded(() => {
        drawScene(currentScene());
        refresh();
      })();
    }, fail);
  }

  function motionChange(): void {
    if (!ready || stopped()) return;
    sceneStage?.syncMotion(reduced(), visible());
    refresh();
  }

  function resize(): void {
    if (!ready || stopped() || renderer === undefined) return;
    surface = elementSize(element);
    canvasBoxes = createCanvasBoxKeeper(canvasShrinkAfterMs);
    canvasBox = undefined;
    // The canvas is fitted anew at the next drawing, which clears it.
    changes.mark();
    drawScene(currentScene());
    motionChange();
  }

  function frameStep(tick: FrameTick): void {
    traceFrame(tick.time);
    const hint = clock?.(tick.time);
    if (!ready || sceneStage === undefined) return;
    sceneStage.update(tick.deltaMS);
    sceneStage.layout(surface, hint);
    decideClock();
    renderStage();
  }

  function idleStep(tick: FrameTick): void {
    if (!ready || sceneStage === undefined) return;
    sceneStage.update(tick.deltaMS);
    sceneStage.layout(surface);
    decideClock();
    renderStage();
  }

  async function start(): Promise<void> {
    try {
      onStatus("loading");
      const kit = await import("./drawingKit");
      if (stopped()) return;
      kit.quietSystemTicker();
      renderer = await kit.autoDetectRenderer({
        preference: ["webgl", "canvas"],
        width: surface.width,
        height: surface.height,
        resolution: pixelRatio(),
        autoDensity: true,
        backgroundAlpha: 0,
        antialias: false,
      });
      stage = new kit.Container({ eventMode: "none", interactiveChildren: false });
      if (stopped()) return;

      const skins = currentScene().characters.map((character) => character.skin);
      frames = await kit.loadRendererFrames({ sheets, wanted: () => !stopped() }, skins);
      if (frames === undefined || stopped()) return;

      frameClock.setMaxFps(playingFps);
      sceneStage = kit.createSceneStage(stage, frames, changes.mark);
      const canvas = renderer.canvas as HTMLCanvasElement;
      canvas.setAttribute("role", "img");
      endContextWatch = watchContextLoss(canvas, fail);
      placeCanvasIn(element, canvas);
      conditions = watchPageConditions(element, { onResize: guarded(resize), onMotionChange: guarded(motionChange) });

      ready = true;
      resize();
      endPreference = services.subscribeReducedEffects((value: boolean) => {
        preferenceReduced = value;
        guarded(motionChange)();
      }, fail);
      if (ready && !stopped()) onStatus("ready");
    } catch (error) {
      fail(error);
    } finally {
      starting = false;
      if (stopped()) tearDown();
    }
  }

  void start();

  return {
    setPlaying(nextPlaying, nextClock) {
      if (stopped()) return;
      playing = nextPlaying;
      clock = nextClock;
      if (!ready) return;
      guarded(refresh)();
    },
    update(scene) {
      if (stopped()) return;
      try {
        validateScene(scene);
        lastScene = scene;
        if (!ready) return;
        // Animations catch up to now first, so a sprite added now starts from now.
        sceneStage?.update(idleTimer.takeElapsed());
        drawScene(scene);
        refresh();
      } catch (error) {
        fail(error);
      }
    },
    dispose() {
      if (disposed) return;
      disposed = true;
      if (!starting) tearDown();
    },
  };
}
