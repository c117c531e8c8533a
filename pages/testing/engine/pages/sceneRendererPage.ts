import { Sprite, Text, type Container, type Renderer } from "pixi.js";
import { rendererServices } from "../../../host/rendererServices";
import { createSceneRenderer, type RendererStatus, type SceneRenderer } from "../../../renderer/sceneRenderer";
import type { InterpolationHint } from "../../../scene/localSessionTypes";
import type { DrawnObject, SceneProbe } from "./sceneRendererProbe";

const stage = document.getElementById("stage") as HTMLElement;
const statuses: RendererStatus[] = [];
let renderer: SceneRenderer | undefined;
let frames = 0;
let clockCalls = 0;
let renders = 0;
let hidden = false;
let pixiRenderer: Renderer | undefined;

// The library's own developer-tools hook hands over every renderer it makes, so
// the stage can be read without the scene renderer exposing anything for tests.
globalThis.__PIXI_RENDERER_INIT__ = (made) => {
  const found = "renderer" in made ? made.renderer : made;
  const render = found.render.bind(found) as (options: Container) => void;
  found.render = ((drawn: Container) => {
    renders += 1;
    render(drawn);
  }) as typeof found.render;
  pixiRenderer = found;
};

const pageRequestFrame = window.requestAnimationFrame.bind(window);
window.requestAnimationFrame = (callback) =>
  pageRequestFrame((time) => {
    frames += 1;
    callback(time);
  });

const query = new URLSearchParams(location.search);

// "?dpr=2" stands in for a screen of two device pixels to the CSS pixel.
const pixelRatio = Number(query.get("dpr") ?? 0);
if (pixelRatio > 0) Object.defineProperty(window, "devicePixelRatio", { configurable: true, get: () => pixelRatio });

// "?webgl=off" stands in for a machine without WebGL.
if (query.get("webgl") === "off") {
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (this: HTMLCanvasElement, ...args: Parameters<typeof getContext>) {
    return args[0].startsWith("webgl") ? null : getContext.apply(this, args);
  } as typeof getContext;
}

Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (hidden ? "hidden" : "visible") });
Object.defineProperty(document, "hidden", { configurable: true, get: () => hidden });

// The stage is moved by the canvas's place in the element; positions are given in the element.
function summarise(object: Container, parentVisible: boolean, stageAt: { x: number; y: number }): DrawnObject {
  const visible = parentVisible && object.visible;
  const at = object.getGlobalPosition();
  const drawn: DrawnObject = {
    label: object.label,
    visible,
    x: at.x - stageAt.x,
    y: at.y - stageAt.y,
    width: object.width,
    height: object.height,
    children: object.children.map((child) => summarise(child, visible, stageAt)),
  };
  if (object instanceof Text) {
    drawn.text = object.text;
  } else if (object instanceof Sprite) {
    drawn.frame = object.texture.label ?? "";
    drawn.sheet = object.texture.source.label;
  }
  return drawn;
}

function canvasElement(): HTMLCanvasElement | null {
  return stage.querySelector("canvas");
}

const probe: SceneProbe = {
  statuses,
  create(target) {
    renderer = createSceneRenderer(stage, (status) => statuses.push(status), rendererServices(target));
  },
  update(scene) {
    renderer?.update(scene);
  },
  setPlaying(playing, hint) {
    renderer?.setPlaying(playing, (): InterpolationHint | undefined => {
      clockCalls += 1;
      // Only positions are read from the previous players.
      return hint as InterpolationHint | undefined;
    });
  },
  dispose() {
    renderer?.dispose();
  },
  frames: () => frames,
  clockCalls: () => clockCalls,
  renders: () => renders,
  resetCounts() {
    frames = 0;
    clockCalls = 0;
    renders = 0;
  },
  canvas() {
    const canvas = canvasElement();
    return {
      attached: canvas !== null,
      role: canvas?.getAttribute("role") ?? null,
      label: canvas?.getAttribute("aria-label") ?? null,
      description: canvas?.getAttribute("aria-description") ?? null,
      bufferWidth: canvas?.width ?? 0,
      bufferHeight: canvas?.height ?? 0,
      cssWidth: canvas?.style.width ?? "",
      cssHeight: canvas?.style.height ?? "",
      cssLeft: canvas?.style.left ?? "",
      cssTop: canvas?.style.top ?? "",
    };
  },
  drawn() {
    const drawnStage = pixiRenderer?.lastObjectRendered;
    return drawnStage === undefined ? [] : drawnStage.children.map((child) => summarise(child, drawnStage.visible, drawnStage.position));
  },
  sizeStage(width, height) {
    stage.style.width = `${width}px`;
    stage.style.height = `${height}px`;
  },
  loseContext() {
    const canvas = canvasElement();
    const context = canvas?.getContext("webgl2") ?? canvas?.getContext("webgl");
    const extension = context?.getExtension("WEBGL_lose_context");
    extension?.loseContext();
    return extension !== undefined && extension !== null;
  },
  setHidden(next) {
    hidden = next;
    document.dispatchEvent(new Event("visibilitychange"));
  },
};

globalThis.sceneProbe = probe;
