import { characterArt } from "./characterSheets.mjs";
import { createSheetBuffer } from "./sheet.mjs";

function fill(target, x0, y0, w, h, rgba) {
  for (let y = Math.max(0, y0); y < Math.min(target.height, y0 + h); y += 1) {
    for (let x = Math.max(0, x0); x < Math.min(target.width, x0 + w); x += 1) {
      target.data.set(rgba, (y * target.width + x) * 4);
    }
  }
}

function stamp(target, art, left, top, scale) {
  art.pixels.forEach((colour, i) => {
    if (colour === null) return;
    fill(target, left + (i % art.w) * scale, top + Math.floor(i / art.w) * scale, scale, scale, colour);
  });
}

function disc(target, cx, cy, r, rgba) {
  for (let y = Math.floor(cy - r); y <= cy + r; y += 1) {
    for (let x = Math.floor(cx - r); x <= cx + r; x += 1) {
      if ((x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r) fill(target, x, y, 1, 1, rgba);
    }
  }
}

// The brand face: Mochi standing on a round blush-pink badge.
export function renderFace() {
  const size = 1254;
  const target = createSheetBuffer(size, size);
  const art = characterArt("mochi")[0];
  const scale = 22;
  disc(target, size / 2, size / 2, 600, [74, 44, 58, 255]);
  disc(target, size / 2, size / 2, 576, [255, 228, 236, 255]);
  stamp(target, art, Math.round((size - art.w * scale) / 2), Math.round((size - art.h * scale) / 2) + 20, scale);
  return target;
}

const glyphs = {
  P: ["1110", "1001", "1001", "1110", "1000", "1000", "1000"],
  e: ["0000", "0000", "0110", "1001", "1111", "1000", "0111"],
  b: ["1000", "1000", "1110", "1001", "1001", "1001", "1110"],
  l: ["10", "10", "10", "10", "10", "10", "01"],
  w: ["00000", "00000", "10001", "10001", "10101", "10101", "01010"],
  i: ["1", "0", "1", "1", "1", "1", "1"],
  c: ["0000", "0000", "0111", "1000", "1000", "1000", "0111"],
  k: ["1000", "1000", "1001", "1010", "1100", "1010", "1001"],
};

function word(target, text, left, top, scale, ink, shadow) {
  let x = left;
  for (const letter of text) {
    const rows = glyphs[letter];
    rows.forEach((row, gy) => {
      [...row].forEach((bit, gx) => {
        if (bit !== "1") return;
        fill(target, x + gx * scale + scale / 2, top + gy * scale + scale / 2, scale, scale, shadow);
        fill(target, x + gx * scale, top + gy * scale, scale, scale, ink);
      });
    });
    x += (rows[0].length + 1) * scale;
  }
  return x - left - scale;
}

// The banner: the wordmark over the eight characters on a strip of grass.
export function renderBanner(skins) {
  const target = createSheetBuffer(1500, 500);
  fill(target, 0, 0, 1500, 500, [255, 244, 232, 255]);
  fill(target, 0, 440, 1500, 60, [126, 200, 112, 255]);
  fill(target, 0, 440, 1500, 8, [78, 150, 74, 255]);
  const scale = 16;
  const width = word(target, "Pebblewick", 0, -1000, scale, [0, 0, 0, 0], [0, 0, 0, 0]);
  word(target, "Pebblewick", Math.round((1500 - width) / 2), 40, scale, [74, 44, 58, 255], [244, 143, 177, 255]);
  skins.forEach((skin, n) => {
    const art = characterArt(skin)[0];
    const charScale = 4;
    const feetX = 110 + n * 183;
    stamp(target, art, feetX + art.left * charScale, 444 - art.h * charScale, charScale);
  });
  return target;
}

// Area-weighted resampling of a small square art grid, so every icon size
// keeps the whole picture.
function resample(source, size) {
  const target = createSheetBuffer(size, size);
  const ratio = source.width / size;
  for (let y = 0; y < size; y += 1) {
    for (let x = 0; x < size; x += 1) {
      const sum = [0, 0, 0, 0];
      let weight = 0;
      for (let sy = Math.floor(y * ratio); sy < Math.ceil((y + 1) * ratio); sy += 1) {
        const wy = Math.min(sy + 1, (y + 1) * ratio) - Math.max(sy, y * ratio);
        for (let sx = Math.floor(x * ratio); sx < Math.ceil((x + 1) * ratio); sx += 1) {
          const wx = Math.min(sx + 1, (x + 1) * ratio) - Math.max(sx, x * ratio);
          const o = (sy * source.width + sx) * 4;
          const a = source.data[o + 3] / 255;
          sum[0] += source.data[o] * a * wx * wy;
          sum[1] += source.data[o + 1] * a * wx * wy;
          sum[2] += source.data[o + 2] * a * wx * wy;
          sum[3] += a * wx * wy;
          weight += wx * wy;
        }
      }
      const alpha = sum[3] / weight;
      const rgba = alpha === 0 ? [0, 0, 0, 0] : [sum[0] / sum[3], sum[1] / sum[3], sum[2] / sum[3], alpha * 255].map(Math.round);
      target.data.set(rgba, (y * size + x) * 4);
    }
  }
  return target;
}

export const iconSizes = [16, 32, 48, 64, 128, 256];

export function renderIcons() {
  const art = characterArt("mochi")[0];
  const grid = 48;
  const base = createSheetBuffer(grid, grid);
  disc(base, grid / 2, grid / 2, 24, [74, 44, 58, 255]);
  disc(base, grid / 2, grid / 2, 23, [255, 228, 236, 255]);
  stamp(base, art, Math.round((grid - art.w) / 2), grid - art.h - 1, 1);
  return iconSizes.map((size) => ({ size, image: size === grid ? base : resample(base, size) }));
}
