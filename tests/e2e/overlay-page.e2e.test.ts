import { type ChildProcess, execFileSync, spawn, spawnSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

// The real program on the virtual desktop of scripts/with-display.sh (openbox and xcompmgr):
// the overlay over the whole screen, the two local characters drawn into it, and clicks that
// reach the window below.
const binary = resolve(import.meta.dirname, "../../build/pebblewick");
// The default local arena on a page of the screen's size: "host" 72 px left of the centre,
// "guest" 72 px right of it, each drawn in a 96 px cell.
const characterOffset = 72;
const characterCell = 96;
const withoutCompositor = process.env["PEBBLEWICK_NO_COMPOSITOR"] === "1";

type Box = { x: number; y: number; width: number; height: number };

let home: string;
let program: ChildProcess | undefined;
let programExit: Promise<number | null>;
let below: ChildProcess | undefined;
let belowEvents = "";

function environment(): NodeJS.ProcessEnv {
  return {
    ...process.env,
    XDG_CONFIG_HOME: join(home, "config"),
    XDG_DATA_HOME: join(home, "data"),
    XDG_CACHE_HOME: join(home, "cache"),
  };
}

async function poll<T>(probe: () => T | undefined, deadlineMs: number): Promise<T | undefined> {
  const end = Date.now() + deadlineMs;
  for (;;) {
    const value = probe();
    if (value !== undefined || Date.now() > end) return value;
    await new Promise((wake) => setTimeout(wake, 100));
  }
}

function rootSize(): { width: number; height: number } {
  const info = execFileSync("xwininfo", ["-root"], { encoding: "utf8" });
  return { width: Number(/Width: (\d+)/.exec(info)?.[1]), height: Number(/Height: (\d+)/.exec(info)?.[1]) };
}

function windowBox(windowId: string): Box & { viewable: boolean } {
  const info = execFileSync("xwininfo", ["-id", windowId], { encoding: "utf8" });
  const field = (name: string) => Number(new RegExp(`${name}:\\s+(-?\\d+)`).exec(info)?.[1]);
  return {
    x: field("Absolute upper-left X"),
    y: field("Absolute upper-left Y"),
    width: field("Width"),
    height: field("Height"),
    viewable: /Map State: IsViewable/.test(info),
  };
}

function overlayWindow(): string | undefined {
  const found = spawnSync("xdotool", ["search", "--onlyvisible", "--name", "^Pebblewick Overlay$"], { encoding: "utf8" });
  return found.stdout.trim().split("\n").find((line) => line !== "");
}

// The screen's pixels inside the box, as the compositor shows them: raw RGB, row by row.
function screenshot(box: Box): Buffer {
  const crop = `${box.width}x${box.height}+${box.x}+${box.y}`;
  return execFileSync("import", ["-window", "root", "-crop", crop, "-depth", "8", "rgb:-"], { maxBuffer: 1 << 24 });
}

// Pixels that differ clearly from the same pixels of the desktop without the program.
function changedPixels(shot: Buffer, desktop: Buffer): number {
  let changed = 0;
  for (let at = 0; at + 2 < shot.length; at += 3) {
    const differs = [0, 1, 2].some((channel) => Math.abs((shot[at + channel] ?? 0) - (desktop[at + channel] ?? 0)) > 24);
    if (differs) changed += 1;
  }
  return changed;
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

// A plain window under the overlay that reports every button press it receives.
async function startWindowBelow(): Promise<void> {
  const { width, height } = rootSize();
  below = spawn("xev", ["-geometry", `${width}x${height}+0+0`, "-event", "button"], { stdio: ["ignore", "pipe", "ignore"] });
  below.stdout?.on("data", (chunk: Buffer) => {
    belowEvents += chunk.toString();
  });
  await poll(() => (spawnSync("xdotool", ["search", "--onlyvisible", "--class", "xev"]).status === 0 ? true : undefined), 5_000);
}

async function clickReachesWindowBelow(point: { x: number; y: number }): Promise<boolean> {
  const before = (belowEvents.match(/ButtonPress/g) ?? []).length;
  execFileSync("xdotool", ["mousemove", String(point.x), String(point.y), "click", "1"]);
  return (await poll(() => ((belowEvents.match(/ButtonPress/g) ?? []).length > before ? true : undefined), 2_000)) ?? false;
}

// Focus forced onto the overlay is a request to take it off the screen (the window manager's
// direct focus ignores that the overlay never accepts focus).
function requestOverlayHide(overlay: string): void {
  spawnSync("xdotool", ["windowfocus", overlay]);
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

function startProgram(): void {
  program = spawn(binary, [], { env: environment(), stdio: ["ignore", "ignore", "inherit"] });
  programExit = new Promise((done) => program?.on("exit", (code) => done(code)));
}

beforeEach(() => {
  home = mkdtempSync(join(tmpdir(), "pebblewick-overlay-e2e-"));
  belowEvents = "";
});

afterEach(async () => {
  if (program !== undefined && program.exitCode === null) {
    program.kill("SIGTERM");
    await programExit;
  }
  below?.kill();
  program = undefined;
  below = undefined;
  rmSync(home, { recursive: true, force: true });
});

// Without a compositing manager the overlay is never shown (overlay-window.e2e.test.ts checks that).
describe.skipIf(withoutCompositor)("overlay on the desktop", () => {
  it("covers the screen, draws both characters and lets clicks through; hidden it draws nothing", async () => {
    await startWindowBelow();
    const boxes = characterBoxes();
    const desktop = boxes.map(screenshot);
    startProgram();
    await putMainWindowAway();

    const overlay = await poll(overlayWindow, 10_000);
    expect(overlay).toBeDefined();
    expect(windowBox(overlay!)).toEqual({ x: 0, y: 0, ...rootSize(), viewable: true });

    const drawn = await poll(
      () => (boxes.every((box, index) => changedPixels(screenshot(box), desktop[index]!) > 200) ? true : undefined),
      10_000,
    );
    expect(drawn).toBe(true);

    for (const box of boxes) {
      expect(await clickReachesWindowBelow({ x: box.x + box.width / 2, y: box.y + box.height / 2 })).toBe(true);
    }

    requestOverlayHide(overlay!);
    expect(await poll(() => (overlayWindow() === undefined ? true : undefined), 5_000)).toBe(true);
    for (const [index, box] of boxes.entries()) {
      expect(changedPixels(screenshot(box), desktop[index]!)).toBe(0);
      expect(await clickReachesWindowBelow({ x: box.x + box.width / 2, y: box.y + box.height / 2 })).toBe(true);
    }
  });
});
