import { createSheetBuffer } from "./sheet.mjs";

const TILE = 200;
const LABEL_GAP = 4;

// Every frame of every sheet drawn into its own cell at half size on a light
// checkerboard, with a red mark on the anchor, one sheet per row.
export function renderContactSheet(sheets) {
  const columns = Math.max(...sheets.map(({ atlas }) => Object.keys(atlas.frames).length));
  const target = createSheetBuffer(columns * TILE, sheets.length * TILE);
  sheets.forEach(({ buffer, atlas }, row) => {
    Object.values(atlas.frames).forEach((frame, column) => {
      drawTile(target, buffer, frame, column * TILE, row * TILE);
    });
  });
  return target;
}

function put(target, x, y, rgba) {
  if (x < 0 || y < 0 || x >= target.width || y >= target.height) return;
  target.data.set(rgba, (y * target.width + x) * 4);
}

function drawTile(target, sheet, { frame, spriteSourceSize, sourceSize, anchor }, left, top) {
  const scale = (TILE - LABEL_GAP * 2) / sourceSize.w;
  for (let y = LABEL_GAP; y < TILE - LABEL_GAP; y += 1) {
    for (let x = LABEL_GAP; x < TILE - LABEL_GAP; x += 1) {
      const checker = (Math.floor(x / 10) + Math.floor(y / 10)) % 2 === 0 ? 236 : 214;
      let rgba = [checker, checker, checker + 8, 255];
      const cx = Math.floor((x - LABEL_GAP) / scale) - spriteSourceSize.x;
      const cy = Math.floor((y - LABEL_GAP) / scale) - spriteSourceSize.y;
      if (cx >= 0 && cy >= 0 && cx < frame.w && cy < frame.h) {
        const offset = ((frame.y + cy) * sheet.width + frame.x + cx) * 4;
        if (sheet.data[offset + 3] > 0) rgba = [...sheet.data.subarray(offset, offset + 4)];
      }
      put(target, left + x, top + y, rgba);
    }
  }
  const ax = left + LABEL_GAP + Math.round(anchor.x * sourceSize.w * scale);
  const ay = top + LABEL_GAP + Math.round(anchor.y * sourceSize.h * scale);
  for (let d = -4; d <= 4; d += 1) {
    put(target, ax + d, ay, [230, 30, 40, 255]);
    put(target, ax, ay + d, [230, 30, 40, 255]);
  }
}
