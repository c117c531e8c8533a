import { spawnSync } from "node:child_process";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { becomesTrue, poll, sleep } from "./support/poll";
import { Program } from "./support/program";
import { makeTemporaryHome, removeTemporaryHome } from "./support/temporaryHome";
import { WindowBelow } from "./support/windowBelow";
import { forceFocus, isViewable, overlayTitle, putMainWindowAway, windowInfo, windowsTitled } from "./support/windows";

// The overlay window as the desktop sees it: an override-redirect popup over the whole primary
// monitor that clicks pass through and that gives up the screen when the desktop changes.
const withoutCompositor = process.env["PEBBLEWICK_NO_COMPOSITOR"] === "1";
// The overlay has to leave the screen at once, so its state is sampled finely.
const pollEveryMs = 25;

let home: string;
let app: Program | undefined;
let below: WindowBelow | undefined;

function startApp(): Program {
  app = new Program(home);
  return app;
}

function mappedOverlay(): string | undefined {
  return windowsTitled(overlayTitle, "any").find(isViewable);
}

async function expectOverlayGoneAndKeptAway(overlay: string): Promise<void> {
  expect(await becomesTrue(() => !isViewable(overlay), 2_000, pollEveryMs)).toBe(true);
  await sleep(500);
  expect(mappedOverlay()).toBeUndefined();
}

function focusedWindow(): string {
  return spawnSync("xdotool", ["getwindowfocus"], { encoding: "utf8" }).stdout.trim();
}

beforeEach(() => {
  home = makeTemporaryHome();
});

afterEach(async () => {
  below?.close();
  below = undefined;
  await app?.stop();
  app = undefined;
  await removeTemporaryHome(home);
});

describe.skipIf(withoutCompositor)("overlay window with a compositor", () => {
  it("covers the screen, lets a click through to the window below and never takes the focus", async () => {
    below = await WindowBelow.open({ width: 1280, height: 800 });

    startApp();
    await putMainWindowAway();
    const overlay = await poll(mappedOverlay, 10_000, pollEveryMs);
    expect(overlay).toBeDefined();
    const geometry = windowInfo(overlay ?? "");
    expect(geometry).toMatch(/Absolute upper-left X: +0\b/);
    expect(geometry).toMatch(/Width: 1280\b/);
    expect(geometry).toMatch(/Height: 800\b/);
    expect(geometry).toMatch(/Override Redirect State: yes/);
    expect(geometry).toMatch(/Depth: 32\b/);

    expect(await below.receivesClickAt({ x: 640, y: 400 }, 5_000)).toBe(true);
    expect(focusedWindow()).not.toBe(String(Number(overlay)));
  });

  it("a display change unmaps the overlay at once and keeps it stopped", async () => {
    const program = startApp();
    const overlay = await poll(mappedOverlay, 10_000, pollEveryMs);
    expect(overlay).toBeDefined();

    // Xvfb refuses the output's mode but changes the screen size: a display change either way.
    spawnSync("xrandr", ["--fb", "1024x768"]);
    await expectOverlayGoneAndKeptAway(overlay ?? "");
    expect(program.stderr).not.toMatch(/Overlay suspended/);
    spawnSync("xrandr", ["--fb", "1280x800"]);
  });

  it("focus forced onto the overlay hides it", async () => {
    const program = startApp();
    const overlay = await poll(mappedOverlay, 10_000, pollEveryMs);
    expect(overlay).toBeDefined();

    forceFocus(overlay ?? "");
    await expectOverlayGoneAndKeptAway(overlay ?? "");
    expect(program.exitCode).toBeNull();
  });
});

describe.skipIf(!withoutCompositor)("overlay window without a compositor", () => {
  it("fails the show and maps nothing", async () => {
    const program = startApp();
    const suspended = /Overlay suspended: Overlay needs a compositing window manager/;
    expect(await becomesTrue(() => suspended.test(program.stderr), 10_000, pollEveryMs)).toBe(true);
    expect(mappedOverlay()).toBeUndefined();
    expect(program.exitCode).toBeNull();
  });
});
