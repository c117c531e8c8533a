import { execFileSync, spawnSync } from "node:child_process";
import { becomesTrue, poll, sleep } from "./poll";
import type { Box } from "./screen";

const mainWindowTitle = "Pebblewick";
export const overlayTitle = "Pebblewick Overlay";
export const chatTitle = "Pebblewick Chat";

export function windowsTitled(title: string, mapped: "visible" | "any" = "visible"): string[] {
  const visibleOnly = mapped === "visible" ? ["--onlyvisible"] : [];
  const found = spawnSync("xdotool", ["search", ...visibleOnly, "--name", `^${title}$`], { encoding: "utf8" });
  return found.stdout.split("\n").filter((line) => line.trim() !== "");
}

export function visibleWindowTitled(title: string): string | undefined {
  return windowsTitled(title)[0];
}

export function windowInfo(windowId: string): string {
  return execFileSync("xwininfo", ["-id", windowId], { encoding: "utf8" });
}

// GTK titles the program's tooltips and pop-ups with its name too; the window manager never
// manages those (they are override-redirect), which tells them apart from the main window. A
// tooltip under a resting pointer is taken for the main window otherwise.
function managedByWindowManager(windowId: string): boolean {
  return /Override Redirect State: no/.test(windowInfo(windowId));
}

export function mainWindows(): string[] {
  return windowsTitled(mainWindowTitle).filter(managedByWindowManager);
}

export function visibleMainWindow(): string | undefined {
  return mainWindows()[0];
}

export function mapState(windowId: string): string {
  return /Map State: (\w+)/.exec(windowInfo(windowId))?.[1] ?? "unknown";
}

export function isViewable(windowId: string): boolean {
  return mapState(windowId) === "IsViewable";
}

// The window manager minimizes in its own time, and xdotool's "--sync" does not wait for a
// window to go: it returns at once even while the window manager is stopped.
export async function minimizeWindow(windowId: string): Promise<void> {
  execFileSync("xdotool", ["windowminimize", windowId]);
  if (!(await becomesTrue(() => mapState(windowId) === "IsUnMapped", 5_000))) {
    throw new Error(`window ${windowId} was not minimized`);
  }
}

// The main window opens over the middle of the screen; put away, it leaves only the overlay
// between the pointer and the window below.
export async function putMainWindowAway(): Promise<void> {
  const main = await poll(visibleMainWindow, 10_000);
  if (main === undefined) throw new Error("the main window never appeared");
  await minimizeWindow(main);
}

// Focus forced onto the overlay is a request to take it off the screen (the window manager's
// direct focus ignores that the overlay never accepts focus).
export function forceFocus(windowId: string): void {
  spawnSync("xdotool", ["windowfocus", windowId]);
}

// A window's inside on the screen, and whether it is shown.
export function windowBox(windowId: string): Box & { viewable: boolean } {
  const info = windowInfo(windowId);
  const field = (name: string) => Number(new RegExp(`${name}:\\s+(-?\\d+)`).exec(info)?.[1]);
  return {
    x: field("Absolute upper-left X"),
    y: field("Absolute upper-left Y"),
    width: field("Width"),
    height: field("Height"),
    viewable: /Map State: IsViewable/.test(info),
  };
}

// A window's box once the window manager has stopped moving it: the same in two reads a short
// while apart.
export async function settledWindowBox(windowId: string, deadlineMs = 5_000): Promise<Box> {
  const quietMs = 300;
  const end = Date.now() + deadlineMs;
  let box = windowBox(windowId);
  for (;;) {
    await sleep(quietMs);
    const next = windowBox(windowId);
    const same = next.x === box.x && next.y === box.y && next.width === box.width && next.height === box.height;
    if (same || Date.now() > end) return next;
    box = next;
  }
}
