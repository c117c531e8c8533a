// Everything of the renderer that needs pixi, loaded only when a renderer starts: the main page
// shows its first frame without parsing the library, which it needs only for a visit's preview.
import "pixi.js/unsafe-eval";

export { autoDetectRenderer, Container } from "pixi.js";
export { quietSystemTicker } from "./quietSystemTicker";
export { loadRendererFrames } from "./rendererFrames";
export { createSceneStage } from "./sceneStage";
