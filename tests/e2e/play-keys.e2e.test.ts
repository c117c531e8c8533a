import { execFileSync } from "node:child_process";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { becomesTrue, poll, sleep } from "./support/poll";
import { Program } from "./support/program";
import { edgePatch, glowShown, playRunning } from "./support/playGlow";
import { type Box, changedColumn, rootSize, screenshot } from "./support/screen";
import { makeTemporaryHome, removeTemporaryHome } from "./support/temporaryHome";
import { WindowBelow } from "./support/windowBelow";
import { overlayTitle, putMainWindowAway, visibleWindowTitled } from "./support/windows";

// The whole way of a key in the real program: the toggle shortcut starts play, a held movement
// key walks the player's character across the overlay while the window in front never sees the
// key, and Esc gives the keyboard back to that window.
const withoutCompositor = process.env["PEBBLEWICK_NO_COMPOSITOR"] === "1";
const pollEveryMs = 100;
// A first start of the web process on a loaded machine has taken over 15 s.
const firstDrawingMs = 30_000;
// The player's own character ("host") stands 72 px left of the centre in a 96 px cell; the
// guest's cell begins 24 px right of the centre, so the left half of the screen holds only the
// player's character.
const characterCell = 96;
// The play glow lines the screen's edges this deep; the character strip keeps clear of it.
const glowDepth = 96;
// Default bindings: ArrowLeft moves left, away from the guest, so nothing stops the walk.
const moveKey = "Left";
const holdMs = 600;
// Far below the walk of a held key, far above what an idle character's drawing shifts.
const walkedPixels = 40;
const stillPixels = 4;
const playAttempts = 6;
// Esc has to end play sooner than the overlay's own stalls are likely to.
const escapeEndsPlayMs = 2_000;

let home: string;
let program: Program | undefined;
let below: WindowBelow | undefined;

// The left half of the screen at the characters' height, inside the glow.
function characterStrip(): Box {
  const { width, height } = rootSize();
  return {
    x: glowDepth + 8,
    y: Math.round(height / 2 - characterCell),
    width: Math.round(width / 2 - glowDepth - 8),
    height: 2 * characterCell,
  };
}

function characterColumn(strip: Box, desktop: Buffer): number | undefined {
  const column = changedColumn(screenshot(strip), desktop, strip.width);
  return column === undefined ? undefined : strip.x + column;
}

// Where the character stands once it has stopped moving: two shots in a row agree. Something
// passing through the strip (a window being minimized) is not taken for it.
async function restingColumn(strip: Box, desktop: Buffer, deadlineMs = 5_000): Promise<number | undefined> {
  let last = characterColumn(strip, desktop);
  return poll(
    () => {
      const next = characterColumn(strip, desktop);
      const settled = next !== undefined && last !== undefined && Math.abs(next - last) < 1;
      last = next;
      return settled ? next : undefined;
    },
    deadlineMs,
    300,
  );
}

function holdKey(key: string): void {
  execFileSync("xdotool", ["keydown", key, "sleep", String(holdMs / 1000), "keyup", key]);
}

type Walk = { from: number; to: number; keysSeenBelow: number };

// One hold of the movement key during play; undefined when play ended before the walk did.
async function walkDuringPlay(strip: Box, desktop: Buffer, desktopEdge: Buffer): Promise<Walk | undefined> {
  if (!(await playRunning(desktopEdge))) return undefined;
  const from = await restingColumn(strip, desktop);
  const pressesBefore = below!.keyPresses(moveKey);
  holdKey(moveKey);
  const to = await restingColumn(strip, desktop);
  if (!glowShown(desktopEdge) || from === undefined || to === undefined) return undefined;
  return { from, to, keysSeenBelow: below!.keyPresses(moveKey) - pressesBefore };
}

// Whether Esc during play ended it at once; undefined when play had already ended by itself
// before the Esc, which then reached the window below.
async function escapeDuringPlay(desktopEdge: Buffer): Promise<boolean | undefined> {
  if (!(await playRunning(desktopEdge))) return undefined;
  const escapesBefore = below!.keyPresses("Escape");
  execFileSync("xdotool", ["key", "Escape"]);
  const ended = await becomesTrue(() => !glowShown(desktopEdge), escapeEndsPlayMs, pollEveryMs);
  return below!.keyPresses("Escape") > escapesBefore ? undefined : ended;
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

describe.skipIf(withoutCompositor)("play keys in the real program", () => {
  it("the shortcut starts play, a held key walks the character, Esc gives the keys back", async () => {
    below = await WindowBelow.open(rootSize(), ["keyboard"]);
    const strip = characterStrip();
    const desktop = screenshot(strip);
    const desktopEdge = screenshot(edgePatch());
    program = new Program(home, "show");
    await putMainWindowAway();
    expect(await poll(() => visibleWindowTitled(overlayTitle), firstDrawingMs, pollEveryMs)).toBeDefined();
    expect(await restingColumn(strip, desktop, firstDrawingMs)).toBeDefined();
    below.activate();

    // At work the key belongs to the window in front and the character stays where it is.
    const atWork = await restingColumn(strip, desktop);
    expect(atWork).toBeDefined();
    holdKey(moveKey);
    expect(await becomesTrue(() => below!.keyPresses(moveKey) > 0, 2_000)).toBe(true);
    expect(Math.abs((await restingColumn(strip, desktop))! - atWork!)).toBeLessThan(stillPixels);

    // The overlay ends play by itself when two of its frames come more than 250 ms apart, which
    // a loaded machine may still cause now and then; a user then presses the shortcut again, and
    // so does the test.
    let walk: Walk | undefined;
    for (let attempt = 0; attempt < playAttempts && walk === undefined; attempt += 1) {
      walk = await walkDuringPlay(strip, desktop, desktopEdge);
    }
    expect(walk).toBeDefined();
    expect(walk!.from - walk!.to).toBeGreaterThan(walkedPixels);
    expect(walk!.keysSeenBelow).toBe(0);
    const afterWalk = walk!.to;

    let escaped: boolean | undefined;
    for (let attempt = 0; attempt < playAttempts && escaped === undefined; attempt += 1) {
      escaped = await escapeDuringPlay(desktopEdge);
    }
    expect(escaped).toBe(true);

    const pressesAfterPlay = below.keyPresses(moveKey);
    holdKey(moveKey);
    expect(await becomesTrue(() => below!.keyPresses(moveKey) > pressesAfterPlay, 2_000)).toBe(true);
    await sleep(holdMs);
    expect(Math.abs((await restingColumn(strip, desktop))! - afterWalk!)).toBeLessThan(stillPixels);
  });
});
