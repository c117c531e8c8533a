// Places cropped art figures into a 1254 × 1254 sheet and describes them as an
// atlas. One art pixel is drawn as `ART_SCALE` sheet pixels, except in frames
// whose rectangle is fixed in advance, where the art is fitted to it.
export const SHEET_SIZE = 1254;
export const ART_SCALE = 6;
export const FEET_ABOVE_CELL_BOTTOM = 8;
const NEIGHBOUR_GAP = 6;

export function createSheetBuffer(width = SHEET_SIZE, height = SHEET_SIZE) {
  return { width, height, data: Buffer.alloc(width * height * 4) };
}

export function blitScaled(target, art, rect) {
  for (let sy = 0; sy < rect.h; sy += 1) {
    const ay = Math.floor((sy * art.h) / rect.h);
    for (let sx = 0; sx < rect.w; sx += 1) {
      const colour = art.pixels[ay * art.w + Math.floor((sx * art.w) / rect.w)];
      if (colour === null) continue;
      const x = rect.x + sx;
      const y = rect.y + sy;
      if (x < 0 || y < 0 || x >= target.width || y >= target.height) continue;
      target.data.set(colour, (y * target.width + x) * 4);
    }
  }
}

// anchorKind "feet": the art's lowest row stands 8 px above the cell's bottom
// and its x = 0 on the cell's middle; "centre": the art's (0, 0) on the centre.
function placement(art, cell, anchorKind, fixed) {
  if (fixed) return { w: fixed.frame.w, h: fixed.frame.h, sx: fixed.spriteSourceSize.x, sy: fixed.spriteSourceSize.y };
  const w = art.w * ART_SCALE;
  const h = art.h * ART_SCALE;
  const sx = Math.round(cell / 2 + art.left * ART_SCALE);
  const sy = anchorKind === "feet" ? cell - FEET_ABOVE_CELL_BOTTOM - h : Math.round(cell / 2 + art.top * ART_SCALE);
  return { w, h, sx, sy };
}

export function buildSheet({ image, cell, anchorKind, frames, animations }) {
  const buffer = createSheetBuffer();
  const atlasFrames = {};
  const anchorY = anchorKind === "feet" ? (cell - FEET_ABOVE_CELL_BOTTOM) / cell : 0.5;
  const rects = [];
  const problems = [];
  for (const { name, art, origin, fixed } of frames) {
    const { w, h, sx, sy } = placement(art, cell, anchorKind, fixed);
    const frame = { x: origin[0] + sx, y: origin[1] + sy, w, h };
    if (fixed && (fixed.frame.x !== frame.x || fixed.frame.y !== frame.y)) {
      problems.push(`${name}: fixed rectangle does not match its cell origin`);
    }
    if (sx < 0 || sy < 0 || sx + w > cell || sy + h > cell) problems.push(`${name}: leaves its cell`);
    if (frame.x < 0 || frame.y < 0 || frame.x + w > SHEET_SIZE || frame.y + h > SHEET_SIZE) problems.push(`${name}: leaves the sheet`);
    blitScaled(buffer, art, frame);
    rects.push({ name, frame });
    atlasFrames[name] = {
      frame,
      rotated: false,
      trimmed: true,
      spriteSourceSize: { x: sx, y: sy, w, h },
      sourceSize: { w: cell, h: cell },
      anchor: { x: 0.5, y: anchorY },
    };
  }
  for (const a of rects) {
    for (const b of rects) {
      if (a === b) continue;
      const apart =
        a.frame.x + a.frame.w + NEIGHBOUR_GAP <= b.frame.x ||
        b.frame.x + b.frame.w + NEIGHBOUR_GAP <= a.frame.x ||
        a.frame.y + a.frame.h + NEIGHBOUR_GAP <= b.frame.y ||
        b.frame.y + b.frame.h + NEIGHBOUR_GAP <= a.frame.y;
      if (!apart && a.name < b.name) problems.push(`${a.name} and ${b.name} are too close`);
    }
  }
  return {
    problems,
    buffer,
    atlas: {
      frames: atlasFrames,
      animations,
      meta: { image, format: "RGBA8888", size: { w: SHEET_SIZE, h: SHEET_SIZE }, scale: "1" },
    },
  };
}
