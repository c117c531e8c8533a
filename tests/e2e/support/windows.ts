import { execFileSync, spawnSync } from "node:child_process";
import { poll } from "./poll";
import type { Box } from "./screen";

export const mainWindowTitle = "Pebblewick";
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

export function mapState(windowId: string): string {
  return /Map State: (\w+)/.exec(windowInfo(windowId))?.[1] ?? "unknown";
}

export function isViewable(windowId: string): boolean {
  return mapState(windowId) === "IsViewable";
}

// The main window opens over the middle of the screen; put away, it leaves only the overlay
// between the pointer and the window below.
export async function putMainWindowAway(): Promise<void> {
  const main = await poll(() => visibleWindowTitled(mainWindowTitle), 10_000);
  if (main === undefined) throw new Error("the main window never appeared");
  execFileSync("xdotool", ["windowminimize", "--sync", main]);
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
