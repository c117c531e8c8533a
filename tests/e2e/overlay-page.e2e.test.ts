import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { becomesTrue, poll } from "./support/poll";
import { Program } from "./support/program";
import { type Box, changedPixels, rootSize, screenshot } from "./support/screen";
import { makeTemporaryHome, removeTemporaryHome } from "./support/temporaryHome";
import { WindowBelow } from "./support/windowBelow";
import { forceFocus, overlayTitle, putMainWindowAway, visibleWindowTitled, windowBox } from "./support/windows";

// The real program on the virtual desktop of scripts/with-display.sh (openbox and xcompmgr):
// the overlay over the whole screen, the two local characters drawn into it, clicks on them taken
// by the drag hook and every other click reaching the window below.
// The default local arena on a page of the screen's size: "host" 72 px left of the centre,
// "guest" 72 px right of it, each drawn in a 96 px cell.
const characterOffset = 72;
const characterCell = 96;
const withoutCompositor = process.env["PEBBLEWICK_NO_COMPOSITOR"] === "1";
// Every probe here takes a screenshot or asks the X server, which is slow enough to poll sparingly.
const pollEveryMs = 100;

let home: string;
let program: Program | undefined;
let below: WindowBelow | undefined;

function overlayWindow(): string | undefined {
  return visibleWindowTitled(overlayTitle);
}

function characterBoxes(): Box[] {
  const { width, height } = rootSize();
  return [-characterOffset, characterOffset].map((offset) => ({
    x: Math.round(width / 2 + offset - characterCell / 2),
    y: Math.round(height / 2 - characterCell / 2),
    width: characterCell,
    height: characterCell,
  }));
}

function centre(box: Box): { x: number; y: number } {
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

// Well below both characters, where nothing of the overlay can be picked up.
function besideTheCharacters(): { x: number; y: number } {
  const { width, height } = rootSize();
  return { x: Math.round(width / 2), y: Math.round(height / 2 + 2 * characterCell) };
}

// Clicks the box's centre until a click no longer reaches the window below: the page sends its
// drag regions a moment after it draws, and until then a click passes.
async function clickIsTaken(window: WindowBelow, box: Box): Promise<boolean> {
  const end = Date.now() + 10_000;
  while (Date.now() < end) {
    if (!(await window.receivesClickAt(centre(box), 1_500))) return true;
  }
  return false;
}

beforeEach(() => {
  home = makeTemporaryHome();
});

afterEach(async () => {
  await program?.stop();
  below?.close();
  program = undefined;
  below = undefined;
  await removeTemporaryHome(home);
});

// Without a compositing manager the overlay is never shown (overlay-window.e2e.test.ts checks that).
describe.skipIf(withoutCompositor)("overlay on the desktop", () => {
  it("covers the screen, draws both characters and takes clicks on them only; hidden it draws nothing", async () => {
    below = await WindowBelow.open(rootSize());
    const boxes = characterBoxes();
    const desktop = boxes.map(screenshot);
    program = new Program(home, "show");
    await putMainWindowAway();

    const overlay = await poll(overlayWindow, 10_000, pollEveryMs);
    expect(overlay).toBeDefined();
    expect(windowBox(overlay!)).toEqual({ x: 0, y: 0, ...rootSize(), viewable: true });

    const drawn = await becomesTrue(
      () => boxes.every((box, index) => changedPixels(screenshot(box), desktop[index]!) > 200),
      10_000,
      pollEveryMs,
    );
    expect(drawn).toBe(true);

    // Locally both characters can be picked up.
    for (const box of boxes) {
      expect(await clickIsTaken(below, box)).toBe(true);
    }
    expect(await below.receivesClickAt(besideTheCharacters(), 2_000)).toBe(true);

    forceFocus(overlay!);
    expect(await becomesTrue(() => overlayWindow() === undefined, 5_000, pollEveryMs)).toBe(true);
    for (const [index, box] of boxes.entries()) {
      expect(changedPixels(screenshot(box), desktop[index]!)).toBe(0);
      expect(await below.receivesClickAt(centre(box), 2_000)).toBe(true);
    }
  });
});
