import { mkdir, writeFile } from "node:fs/promises";
import { dirname, resolve } from "node:path";
import { PNG } from "pngjs";

// Git ignores it: a test run leaves the checkout as it was.
export const testOutputDir = resolve(import.meta.dirname, "../../../test-output");

export async function keepArtefact(name: string, png: Buffer): Promise<string> {
  const path = resolve(testOutputDir, name);
  await mkdir(dirname(path), { recursive: true });
  await writeFile(path, png);
  return path;
}

// The pictures of docs/screenshots, under the same names; `make screenshots` copies them there.
export function keepDocumentedScreenshot(name: string, png: Buffer): Promise<string> {
  return keepArtefact(`screenshots/${name}`, png);
}

export type Rgb = { r: number; g: number; b: number };

export type PixelRegion = { left: number; top: number; width: number; height: number };

export type DecodedImage = {
  width: number;
  height: number;
  // Pixels of the region that differ from the background colour.
  countDrawn(region: PixelRegion, background: Rgb): number;
  // The mean x of those pixels, or undefined when there are none.
  drawnCentreX(region: PixelRegion, background: Rgb): number | undefined;
};

const colourTolerance = 8;

export function decodePng(png: Buffer): DecodedImage {
  const image = PNG.sync.read(png);
  function* drawn(region: PixelRegion, background: Rgb): Generator<number> {
    const right = Math.min(image.width, region.left + region.width);
    const bottom = Math.min(image.height, region.top + region.height);
    for (let y = Math.max(0, region.top); y < bottom; y += 1) {
      for (let x = Math.max(0, region.left); x < right; x += 1) {
        const at = (y * image.width + x) * 4;
        const differs =
          Math.abs((image.data[at] ?? 0) - background.r) > colourTolerance ||
          Math.abs((image.data[at + 1] ?? 0) - background.g) > colourTolerance ||
          Math.abs((image.data[at + 2] ?? 0) - background.b) > colourTolerance;
        if (differs) yield x;
      }
    }
  }
  return {
    width: image.width,
    height: image.height,
    countDrawn(region, background) {
      let count = 0;
      for (const _ of drawn(region, background)) count += 1;
      return count;
    },
    drawnCentreX(region, background) {
      let count = 0;
      let sum = 0;
      for (const x of drawn(region, background)) {
        count += 1;
        sum += x;
      }
      return count === 0 ? undefined : sum / count;
    },
  };
}
