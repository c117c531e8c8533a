import { characterDesigns } from "./characters.mjs";
import { characterPoses } from "./poses.mjs";
import { drawCharacter } from "./rig.mjs";
import { buildSheet } from "./sheet.mjs";

export const characterCells = { mochi: 344, mint: 330, sunny: 332, coral: 339, lumi: 359, rusty: 341, byte: 343, berry: 342 };

const columnOrigins = [-8, 305, 619, 932];
const defaultRowOrigins = [-8, 290, 592, 886];
const rowOrigins = {
  mochi: [-8, 290, 595, 886],
  coral: [-8, 290, 590, 893],
  lumi: [-8, 290, 590, 884],
  byte: [-22, 290, 592, 886],
};

const fixed = (x, y, w, h, sx, sy) => ({ frame: { x, y, w, h }, spriteSourceSize: { x: sx, y: sy } });

// Frames whose placement other parts of the game rely on.
export const fixedCharacterFrames = {
  "mochi-0": fixed(61, 58, 206, 270, 69, 66),
  "mochi-1": fixed(380, 58, 204, 270, 75, 66),
  "mochi-9": fixed(381, 658, 223, 273, 76, 63),
  "mochi-14": fixed(671, 951, 260, 271, 52, 65),
  "coral-14": fixed(646, 947, 285, 277, 27, 54),
  "byte-0": fixed(58, 78, 232, 235, 66, 100),
  "lumi-15": fixed(988, 962, 248, 273, 56, 78),
};

export const characterAnimations = (skin) => ({
  idle: [0, 1, 2, 3].map((n) => `${skin}-${n}`),
  walk: [4, 5, 6, 7].map((n) => `${skin}-${n}`),
  melee: [8, 9, 10, 11].map((n) => `${skin}-${n}`),
  throw: [12, 13].map((n) => `${skin}-${n}`),
  hit: [14, 15].map((n) => `${skin}-${n}`),
});

export function characterArt(skin) {
  return characterPoses.map((pose) => drawCharacter(characterDesigns[skin], pose));
}

export function buildCharacterSheet(skin) {
  const rows = rowOrigins[skin] ?? defaultRowOrigins;
  const frames = characterArt(skin).map((art, n) => {
    const name = `${skin}-${n}`;
    return { name, art, origin: [columnOrigins[n % 4], rows[Math.floor(n / 4)]], fixed: fixedCharacterFrames[name] };
  });
  const sheet = buildSheet({
    image: `${skin}-v2.png`,
    cell: characterCells[skin],
    anchorKind: "feet",
    frames,
    animations: characterAnimations(skin),
  });
  return { ...sheet, problems: [...sheet.problems, ...characterRangeProblems(skin, sheet.atlas)] };
}

// The ranges every character frame keeps, so that the renderer and the drag
// regions can rely on where a character stands within its cell.
function characterRangeProblems(skin, atlas) {
  const found = [];
  for (const [name, { frame, spriteSourceSize }] of Object.entries(atlas.frames)) {
    const problems = [];
    if (frame.w < 204 || frame.w > 285) problems.push(`width ${frame.w}`);
    if (frame.h < 234 || frame.h > 282) problems.push(`height ${frame.h}`);
    if (frame.x < 41 || frame.y < 37) problems.push(`starts at ${frame.x}, ${frame.y}`);
    if (frame.x + frame.w > 1236 || frame.y + frame.h > 1235) problems.push("ends too far");
    const oy = frame.y - spriteSourceSize.y;
    const row = Math.floor(Number(name.split("-")[1]) / 4);
    const [lo, hi] = [[-28, -8], [276, 302], [557, 599], [846, 897]][row];
    if (oy < lo || oy > hi) problems.push(`row origin ${oy}`);
    if (problems.length > 0) found.push(`${name}: ${problems.join(", ")}`);
  }
  return found;
}
