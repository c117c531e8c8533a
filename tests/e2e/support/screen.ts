import { execFileSync } from "node:child_process";

export type Box = { x: number; y: number; width: number; height: number };

// A channel that moves by more than this is a drawn pixel, not the compositor's rounding.
const changeThreshold = 24;

export function rootSize(): { width: number; height: number } {
  const info = execFileSync("xwininfo", ["-root"], { encoding: "utf8" });
  return { width: Number(/Width: (\d+)/.exec(info)?.[1]), height: Number(/Height: (\d+)/.exec(info)?.[1]) };
}

// The screen's pixels inside the box, as the compositor shows them: raw RGB, row by row.
export function screenshot(box: Box): Buffer {
  const crop = `${box.width}x${box.height}+${box.x}+${box.y}`;
  return execFileSync("import", ["-window", "root", "-crop", crop, "-depth", "8", "rgb:-"], { maxBuffer: 1 << 24 });
}

function pixelDiffers(shot: Buffer, desktop: Buffer, at: number, threshold = changeThreshold): boolean {
  return [0, 1, 2].some((channel) => Math.abs((shot[at + channel] ?? 0) - (desktop[at + channel] ?? 0)) > threshold);
}

// Pixels that differ from the same pixels of the desktop without the program by more than the
// threshold in some channel: clearly, unless the caller knows its drawing is fainter.
export function changedPixels(shot: Buffer, desktop: Buffer, threshold = changeThreshold): number {
  let changed = 0;
  for (let at = 0; at + 2 < shot.length; at += 3) {
    if (pixelDiffers(shot, desktop, at, threshold)) changed += 1;
  }
  return changed;
}

// The mean column, within a shot of the given width, of the pixels that differ from the
// desktop; undefined when none do.
export function changedColumn(shot: Buffer, desktop: Buffer, width: number): number | undefined {
  let sum = 0;
  let count = 0;
  for (let at = 0; at + 2 < shot.length; at += 3) {
    if (!pixelDiffers(shot, desktop, at)) continue;
    sum += (at / 3) % width;
    count += 1;
  }
  return count === 0 ? undefined : sum / count;
}

// The part of a shot of the whole screen that a box covers, as `screenshot` would return it.
export function cropOf(screen: Buffer, box: Box): Buffer {
  const { width } = rootSize();
  const cropped = Buffer.alloc(box.width * box.height * 3);
  for (let row = 0; row < box.height; row += 1) {
    const start = ((box.y + row) * width + box.x) * 3;
    screen.copy(cropped, row * box.width * 3, start, start + box.width * 3);
  }
  return cropped;
}

// The part of a box that lies on the screen, for windows the window manager left partly off it.
export function onScreen(box: Box): Box {
  const { width, height } = rootSize();
  const x = Math.max(0, box.x);
  const y = Math.max(0, box.y);
  const right = Math.min(width, box.x + box.width);
  const bottom = Math.min(height, box.y + box.height);
  return { x, y, width: Math.max(1, right - x), height: Math.max(1, bottom - y) };
}

// The mean of every channel of every pixel of a shot: how light the shown picture is.
export function meanLevel(shot: Buffer): number {
  let sum = 0;
  for (const level of shot) sum += level;
  return shot.length === 0 ? 0 : sum / shot.length;
}
