import { Ticker } from "pixi.js";

// The library's system ticker asks for an animation frame on every display
// frame for as long as its scheduler or pointer tracking listens, which is
// always. The renderer's own clock decides when frames happen, so a still
// scene must not keep that ticker awake. Neither of its listeners matters
// here: the stage takes no pointer input and textures are freed explicitly.
export function quietSystemTicker(): void {
  Ticker.system.autoStart = false;
  Ticker.system.stop();
}
