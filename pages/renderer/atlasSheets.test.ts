import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { PNG } from "pngjs";
import { describe, expect, it } from "vitest";
import { skinIds } from "../game/skinId";
import { characterRoster, effectsAtlas, propsAtlas } from "./roster";
import type { AtlasRect, SpriteAtlas } from "./spriteAtlas";

const assets = resolve(import.meta.dirname, "../../assets");
const GROWTH = 4;

function readSheet(file: string): PNG {
  return PNG.sync.read(readFileSync(resolve(assets, file)));
}

// The alpha bounding box of the sheet's pixels in `rect` grown by GROWTH px.
function alphaBox(sheet: PNG, rect: AtlasRect): AtlasRect | undefined {
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  const x0 = Math.max(0, rect.x - GROWTH);
  const y0 = Math.max(0, rect.y - GROWTH);
  const x1 = Math.min(sheet.width, rect.x + rect.w + GROWTH);
  const y1 = Math.min(sheet.height, rect.y + rect.h + GROWTH);
  for (let y = y0; y < y1; y += 1) {
    for (let x = x0; x < x1; x += 1) {
      if ((sheet.data[(y * sheet.width + x) * 4 + 3] ?? 0) === 0) continue;
      minX = Math.min(minX, x);
      minY = Math.min(minY, y);
      maxX = Math.max(maxX, x);
      maxY = Math.max(maxY, y);
    }
  }
  return maxX < minX ? undefined : { x: minX, y: minY, w: maxX - minX + 1, h: maxY - minY + 1 };
}

const characterCells = { mochi: 344, mint: 330, sunny: 332, coral: 339, lumi: 359, rusty: 341, byte: 343, berry: 342 };

const sheets: { label: string; atlas: SpriteAtlas; cell: number; character: boolean }[] = [
  ...skinIds.map((skin) => ({ label: skin, atlas: characterRoster[skin].atlas, cell: characterCells[skin], character: true })),
  { label: "effects", atlas: effectsAtlas, cell: 330, character: false },
  { label: "props", atlas: propsAtlas, cell: 382, character: false },
];

describe("sprite sheets", () => {
  it.each(sheets)("$label: every frame is exactly its opaque pixels, inside its cell", ({ atlas, cell, character }) => {
    const sheet = readSheet(atlas.meta.image);
    expect([sheet.width, sheet.height]).toEqual([1254, 1254]);
    expect(atlas.meta).toMatchObject({ format: "RGBA8888", size: { w: 1254, h: 1254 }, scale: "1" });
    for (const [name, { frame, spriteSourceSize, sourceSize, anchor }] of Object.entries(atlas.frames)) {
      expect(alphaBox(sheet, frame), name).toEqual(frame);
      expect(sourceSize, name).toEqual({ w: cell, h: cell });
      expect([spriteSourceSize.w, spriteSourceSize.h], name).toEqual([frame.w, frame.h]);
      expect(spriteSourceSize.x, name).toBeGreaterThanOrEqual(0);
      expect(spriteSourceSize.y, name).toBeGreaterThanOrEqual(0);
      expect(spriteSourceSize.x + frame.w, name).toBeLessThanOrEqual(cell);
      expect(spriteSourceSize.y + frame.h, name).toBeLessThanOrEqual(cell);
      expect(anchor, name).toEqual({ x: 0.5, y: character ? (cell - 8) / cell : 0.5 });
      if (character) expect(spriteSourceSize.y + frame.h, name).toBe(cell - 8);
    }
  });

  it.each(skinIds)("%s: five animations in sheet order, frames in range", (skin) => {
    const { atlas } = characterRoster[skin];
    const named = (numbers: number[]) => numbers.map((n) => `${skin}-${n}`);
    expect(atlas.animations).toEqual({
      idle: named([0, 1, 2, 3]),
      walk: named([4, 5, 6, 7]),
      melee: named([8, 9, 10, 11]),
      throw: named([12, 13]),
      hit: named([14, 15]),
    });
    expect(Object.keys(atlas.frames)).toEqual(named([...Array(16).keys()]));
    const rowOrigins = [[-28, -8], [276, 302], [557, 599], [846, 897]] as const;
    const columnOrigins = [[-8, -8], [305, 305], [619, 621], [932, 946]] as const;
    Object.values(atlas.frames).forEach(({ frame, spriteSourceSize }, n) => {
      const [rowLow, rowHigh] = rowOrigins[Math.floor(n / 4)] ?? [0, 0];
      const [columnLow, columnHigh] = columnOrigins[n % 4] ?? [0, 0];
      const origin = { x: frame.x - spriteSourceSize.x, y: frame.y - spriteSourceSize.y };
      expect(origin.x).toBeGreaterThanOrEqual(columnLow);
      expect(origin.x).toBeLessThanOrEqual(columnHigh);
      expect(origin.y).toBeGreaterThanOrEqual(rowLow);
      expect(origin.y).toBeLessThanOrEqual(rowHigh);
      expect(frame.w).toBeGreaterThanOrEqual(204);
      expect(frame.w).toBeLessThanOrEqual(285);
      expect(frame.h).toBeGreaterThanOrEqual(234);
      expect(frame.h).toBeLessThanOrEqual(282);
      expect(frame.x).toBeGreaterThanOrEqual(41);
      expect(frame.y).toBeGreaterThanOrEqual(37);
      expect(frame.x + frame.w).toBeLessThanOrEqual(1236);
      expect(frame.y + frame.h).toBeLessThanOrEqual(1235);
    });
  });

  it("effects and props have their animations", () => {
    const effects = (from: number) => [0, 1, 2, 3].map((n) => `effects-${from + n}`);
    expect(effectsAtlas.animations).toEqual({ swoosh: effects(0), impact: effects(4), stun: effects(8), dust: effects(12) });
    const stones = (colour: string) => [0, 1, 2, 3].map((n) => `stone-${colour}-${n}`);
    expect(propsAtlas.animations).toEqual({ "stone-gray": stones("gray"), "stone-brown": stones("brown") });
    expect(Object.keys(propsAtlas.frames).slice(0, 8)).toEqual([
      "squeaky-hammer",
      "foam-baton",
      "practice-sword",
      "rubber-chicken",
      "foam-glove",
      "fly-swatter",
      "paper-roll",
      "soft-mallet",
    ]);
  });

  const atlasOf = (frame: string): SpriteAtlas => {
    if (frame.startsWith("effects")) return effectsAtlas;
    if (frame.startsWith("stone")) return propsAtlas;
    return characterRoster[skinIds.find((skin) => frame.startsWith(`${skin}-`)) ?? "mochi"].atlas;
  };

  it.each([
    { frame: "mochi-0", rect: [61, 58, 206, 270], source: [69, 66], cell: 344 },
    { frame: "mochi-1", rect: [380, 58, 204, 270], source: [75, 66], cell: 344 },
    { frame: "mochi-9", rect: [381, 658, 223, 273], source: [76, 63], cell: 344 },
    { frame: "mochi-14", rect: [671, 951, 260, 271], source: [52, 65], cell: 344 },
    { frame: "coral-14", rect: [646, 947, 285, 277], source: [27, 54], cell: 339 },
    { frame: "byte-0", rect: [58, 78, 232, 235], source: [66, 100], cell: 343 },
    { frame: "lumi-15", rect: [988, 962, 248, 273], source: [56, 78], cell: 359 },
    { frame: "effects-4", rect: [112, 455, 107, 112], source: [120, 150], cell: 330 },
    { frame: "effects-8", rect: [61, 725, 219, 176], source: [69, 106], cell: 330 },
    { frame: "stone-gray-0", rect: [89, 752, 175, 177], source: [97, 86], cell: 382 },
  ])("$frame keeps its fixed place", ({ frame, rect, source, cell }) => {
    const [x, y, w, h] = rect;
    const [sx, sy] = source;
    expect(atlasOf(frame).frames[frame]).toMatchObject({
      frame: { x, y, w, h },
      spriteSourceSize: { x: sx, y: sy, w, h },
      sourceSize: { w: cell, h: cell },
      rotated: false,
      trimmed: true,
    });
  });
});
