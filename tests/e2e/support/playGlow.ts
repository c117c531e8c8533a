import { execFileSync } from "node:child_process";
import { becomesTrue, sleep } from "./poll";
import { type Box, changedPixels, rootSize, screenshot } from "./screen";

const pollEveryMs = 100;
const settleMs = 1_000;

// A patch at the middle of the left edge, where the play glow is drawn.
export function edgePatch(): Box {
  const { height } = rootSize();
  return { x: 0, y: Math.round(height / 2 - 8), width: 8, height: 16 };
}

export function glowShown(desktopEdge: Buffer): boolean {
  return changedPixels(screenshot(edgePatch()), desktopEdge) > 0;
}

// Play, started with the shortcut unless it still runs, that has outlasted its first frames. The
// overlay ends play by itself when two of its frames come more than 250 ms apart, which a loaded
// machine does now and then; a user then presses the shortcut again, and so do the tests.
export async function playRunning(desktopEdge: Buffer): Promise<boolean> {
  if (!glowShown(desktopEdge)) {
    execFileSync("xdotool", ["key", "ctrl+shift+g"]);
    if (!(await becomesTrue(() => glowShown(desktopEdge), 10_000, pollEveryMs))) return false;
  }
  await sleep(settleMs);
  return glowShown(desktopEdge);
}
