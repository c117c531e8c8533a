import { effectArt } from "./effects.mjs";
import { propArt } from "./props.mjs";
import { buildSheet } from "./sheet.mjs";
import { weaponNames } from "./weapons.mjs";

const fixed = (x, y, w, h, sx, sy) => ({ frame: { x, y, w, h }, spriteSourceSize: { x: sx, y: sy } });

export const fixedSharedFrames = {
  "effects-4": fixed(112, 455, 107, 112, 120, 150),
  "effects-8": fixed(61, 725, 219, 176, 69, 106),
  "stone-gray-0": fixed(89, 752, 175, 177, 97, 86),
};

function gridFrames(names, art, columns, rows) {
  return names.map((name, n) => ({
    name,
    art: art[n],
    origin: [columns[n % 4], rows[Math.floor(n / 4)]],
    fixed: fixedSharedFrames[name],
  }));
}

export function buildEffectsSheet() {
  const names = Array.from({ length: 16 }, (_, n) => `effects-${n}`);
  return buildSheet({
    image: "effects-v2.png",
    cell: 330,
    anchorKind: "centre",
    frames: gridFrames(names, effectArt(), [-8, 305, 619, 933], [-8, 305, 619, 932]),
    animations: {
      swoosh: names.slice(0, 4),
      impact: names.slice(4, 8),
      stun: names.slice(8, 12),
      dust: names.slice(12, 16),
    },
  });
}

export function buildPropsSheet() {
  const gray = [0, 1, 2, 3].map((n) => `stone-gray-${n}`);
  const brown = [0, 1, 2, 3].map((n) => `stone-brown-${n}`);
  return buildSheet({
    image: "props-v2.png",
    cell: 382,
    anchorKind: "centre",
    frames: gridFrames([...weaponNames, ...gray, ...brown], propArt(), [-8, 321, 619, 932], [-8, 358, 666, 932]),
    animations: { "stone-gray": gray, "stone-brown": brown },
  });
}
