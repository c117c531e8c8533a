import { type ChildProcess, execFileSync, spawn, spawnSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

// The overlay window as the desktop sees it: an override-redirect popup over the whole primary
// monitor that clicks pass through and that gives up the screen when the desktop changes.
const binary = resolve(import.meta.dirname, "../../build/pebblewick");
const withoutCompositor = process.env["PEBBLEWICK_NO_COMPOSITOR"] === "1";

let home: string;
let app: ChildProcess | undefined;
let appExit: Promise<number | null>;
let stderr = "";
let below: ChildProcess | undefined;
let belowOutput = "";

function startApp(): void {
  stderr = "";
  app = spawn(binary, [], {
    env: { ...process.env, XDG_CONFIG_HOME: join(home, "config"), XDG_DATA_HOME: join(home, "data"), XDG_CACHE_HOME: join(home, "cache") },
    stdio: ["ignore", "ignore", "pipe"],
  });
  app.stderr?.on("data", (chunk: Buffer) => (stderr += chunk.toString()));
  appExit = new Promise((done) => app?.on("exit", (code) => done(code)));
}

async function poll<T>(probe: () => T | undefined, deadlineMs: number): Promise<T | undefined> {
  const end = Date.now() + deadlineMs;
  for (;;) {
    const value = probe();
    if (value !== undefined || Date.now() > end) return value;
    await new Promise((wake) => setTimeout(wake, 25));
  }
}

function overlayWindows(): string[] {
  const found = spawnSync("xdotool", ["search", "--name", "^Pebblewick Overlay$"], { encoding: "utf8" });
  return found.stdout.split("\n").filter((line) => line !== "");
}

function info(windowId: string): string {
  return execFileSync("xwininfo", ["-id", windowId], { encoding: "utf8" });
}

function viewable(windowId: string): boolean {
  return /Map State: IsViewable/.test(info(windowId));
}

function mappedOverlay(): string | undefined {
  return overlayWindows().find(viewable);
}

// The main window opens over the middle of the screen; put away, it leaves only the overlay
// between the pointer and the window below.
async function putMainWindowAway(): Promise<void> {
  const main = await poll(() => {
    const found = spawnSync("xdotool", ["search", "--onlyvisible", "--name", "^Pebblewick$"], { encoding: "utf8" });
    return found.stdout.trim().split("\n").find((line) => line !== "");
  }, 10_000);
  if (main === undefined) throw new Error("the main window never appeared");
  execFileSync("xdotool", ["windowminimize", "--sync", main]);
}

function focusedWindow(): string {
  return spawnSync("xdotool", ["getwindowfocus"], { encoding: "utf8" }).stdout.trim();
}

beforeEach(() => {
  home = mkdtempSync(join(tmpdir(), "pebblewick-overlay-e2e-"));
});

afterEach(async () => {
  below?.kill("SIGTERM");
  below = undefined;
  if (app !== undefined && app.exitCode === null) {
    app.kill("SIGTERM");
    await appExit;
  }
  app = undefined;
  rmSync(home, { recursive: true, force: true });
});

describe.skipIf(withoutCompositor)("overlay window with a compositor", () => {
  it("covers the screen, lets a click through to the window below and never takes the focus", async () => {
    belowOutput = "";
    below = spawn("xev", ["-geometry", "1280x800+0+0", "-event", "button"], { stdio: ["ignore", "pipe", "ignore"] });
    below.stdout?.on("data", (chunk: Buffer) => (belowOutput += chunk.toString()));
    await poll(() => (spawnSync("xdotool", ["search", "--onlyvisible", "--name", "^Event Tester$"]).status === 0 ? true : undefined), 5_000);

    startApp();
    await putMainWindowAway();
    const overlay = await poll(mappedOverlay, 10_000);
    expect(overlay).toBeDefined();
    const geometry = info(overlay ?? "");
    expect(geometry).toMatch(/Absolute upper-left X: +0\b/);
    expect(geometry).toMatch(/Width: 1280\b/);
    expect(geometry).toMatch(/Height: 800\b/);
    expect(geometry).toMatch(/Override Redirect State: yes/);
    expect(geometry).toMatch(/Depth: 32\b/);

    execFileSync("xdotool", ["mousemove", "640", "400", "click", "1"]);
    expect(await poll(() => (/ButtonPress/.test(belowOutput) ? true : undefined), 5_000)).toBe(true);
    expect(focusedWindow()).not.toBe(String(Number(overlay)));
  });

  it("a display change unmaps the overlay at once and keeps it stopped", async () => {
    startApp();
    const overlay = await poll(mappedOverlay, 10_000);
    expect(overlay).toBeDefined();

    // Xvfb refuses the output's mode but changes the screen size: a display change either way.
    spawnSync("xrandr", ["--fb", "1024x768"]);
    expect(await poll(() => (viewable(overlay ?? "") ? undefined : true), 2_000)).toBe(true);
    await new Promise((wake) => setTimeout(wake, 500));
    expect(mappedOverlay()).toBeUndefined();
    expect(stderr).not.toMatch(/Overlay suspended/);
    spawnSync("xrandr", ["--fb", "1280x800"]);
  });

  it("focus forced onto the overlay hides it", async () => {
    startApp();
    const overlay = await poll(mappedOverlay, 10_000);
    expect(overlay).toBeDefined();

    spawnSync("xdotool", ["windowfocus", overlay ?? ""]);
    expect(await poll(() => (viewable(overlay ?? "") ? undefined : true), 2_000)).toBe(true);
    await new Promise((wake) => setTimeout(wake, 500));
    expect(mappedOverlay()).toBeUndefined();
    expect(app?.exitCode).toBeNull();
  });
});

describe.skipIf(!withoutCompositor)("overlay window without a compositor", () => {
  it("fails the show and maps nothing", async () => {
    startApp();
    expect(await poll(() => (/Overlay suspended: Overlay needs a compositing window manager/.test(stderr) ? true : undefined), 10_000)).toBe(true);
    expect(mappedOverlay()).toBeUndefined();
    expect(app?.exitCode).toBeNull();
  });
});
