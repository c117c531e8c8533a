import { applyMatrix, compose, identity, transformed } from "./shapes.mjs";

// The drawing area of one figure in art pixels; a figure stands at (0, 0).
const LEFT = -64;
const TOP = -80;
const WIDTH = 128;
const HEIGHT = 120;

export function hex(colour) {
  const value = Number.parseInt(colour.slice(1, 7), 16);
  const alpha = colour.length > 7 ? Number.parseInt(colour.slice(7, 9), 16) : 255;
  return [(value >> 16) & 255, (value >> 8) & 255, value & 255, alpha];
}

export function tone(base, light, shade) {
  return { base, light: light ?? base, shade: shade ?? base };
}

// A figure is a stack of shaded, outlined parts plus flat detail pixels, in the
// style of hand-made pixel art: light from the upper left, a dark outline
// around the silhouette and along every part that overlaps another.
export function createFigure({ outline, innerLine = outline }) {
  const parts = [];
  const details = [];
  let matrix = identity;

  function withTransform(m, draw) {
    const saved = matrix;
    matrix = compose(saved, m);
    try {
      draw();
    } finally {
      matrix = saved;
    }
  }

  function part(shape, colours, options = {}) {
    parts.push({
      shape: transformed(shape, matrix),
      colours: typeof colours === "string" ? tone(colours) : colours,
      z: options.z ?? 0,
      line: options.line ?? true,
      shadeDepth: options.shade ?? 2,
      rim: options.rim ?? true,
      group: options.group ?? parts.length,
      order: parts.length,
    });
  }

  // Flat pixels that keep their grid alignment whatever the transform: eyes,
  // mouths and sparkles stay crisp on a leaning body.
  function pixels(x, y, rows, palette, z = 100) {
    const [px, py] = applyMatrix(matrix, x, y);
    details.push({ x: Math.round(px), y: Math.round(py), rows, palette, z });
  }

  function point(x, y) {
    return applyMatrix(matrix, x, y);
  }

  function render() {
    const sorted = [...parts].sort((a, b) => a.z - b.z || a.order - b.order);
    const masks = sorted.map((p) => {
      const mask = new Uint8Array(WIDTH * HEIGHT);
      for (let iy = 0; iy < HEIGHT; iy += 1) {
        for (let ix = 0; ix < WIDTH; ix += 1) {
          if (p.shape(ix + LEFT + 0.5, iy + TOP + 0.5)) mask[iy * WIDTH + ix] = 1;
        }
      }
      return mask;
    });
    const inMask = (mask, ix, iy) =>
      ix >= 0 && iy >= 0 && ix < WIDTH && iy < HEIGHT && mask[iy * WIDTH + ix] === 1;
    const owner = new Int32Array(WIDTH * HEIGHT).fill(-1);
    masks.forEach((mask, index) => {
      for (let i = 0; i < mask.length; i += 1) if (mask[i]) owner[i] = index;
    });
    const colours = new Array(WIDTH * HEIGHT).fill(null);
    for (let iy = 0; iy < HEIGHT; iy += 1) {
      for (let ix = 0; ix < WIDTH; ix += 1) {
        const index = owner[iy * WIDTH + ix];
        if (index < 0) continue;
        const p = sorted[index];
        const mask = masks[index];
        const d = p.shadeDepth;
        let colour = p.colours.base;
        if (d > 0 && !inMask(mask, ix + d, iy + d)) colour = p.colours.shade;
        else if (p.rim && !inMask(mask, ix - 1, iy - 1)) colour = p.colours.light;
        for (const [nx, ny] of [[ix + 1, iy], [ix - 1, iy], [ix, iy + 1], [ix, iy - 1]]) {
          if (nx < 0 || ny < 0 || nx >= WIDTH || ny >= HEIGHT) continue;
          const other = owner[ny * WIDTH + nx];
          if (other > index && sorted[other].line && sorted[other].group !== p.group) {
            colour = innerLine;
            break;
          }
        }
        colours[iy * WIDTH + ix] = colour;
      }
    }
    for (let iy = 0; iy < HEIGHT; iy += 1) {
      for (let ix = 0; ix < WIDTH; ix += 1) {
        if (owner[iy * WIDTH + ix] >= 0) continue;
        const touches = [[ix + 1, iy], [ix - 1, iy], [ix, iy + 1], [ix, iy - 1]].some(
          ([nx, ny]) => nx >= 0 && ny >= 0 && nx < WIDTH && ny < HEIGHT && owner[ny * WIDTH + nx] >= 0,
        );
        if (touches) colours[iy * WIDTH + ix] = outline;
      }
    }
    for (const detail of [...details].sort((a, b) => a.z - b.z)) {
      detail.rows.forEach((row, dy) => {
        [...row].forEach((key, dx) => {
          const colour = detail.palette[key];
          if (colour === undefined) return;
          const ix = detail.x + dx - LEFT;
          const iy = detail.y + dy - TOP;
          if (ix >= 0 && iy >= 0 && ix < WIDTH && iy < HEIGHT) colours[iy * WIDTH + ix] = colour;
        });
      });
    }
    return toArtImage(colours);
  }

  return { part, pixels, point, withTransform, render };
}

// A cropped grid of colours with the figure's origin kept as an offset.
function toArtImage(colours) {
  let minX = WIDTH;
  let minY = HEIGHT;
  let maxX = -1;
  let maxY = -1;
  colours.forEach((colour, i) => {
    if (colour === null) return;
    const x = i % WIDTH;
    const y = Math.floor(i / WIDTH);
    minX = Math.min(minX, x);
    maxX = Math.max(maxX, x);
    minY = Math.min(minY, y);
    maxY = Math.max(maxY, y);
  });
  if (maxX < 0) throw new Error("empty figure");
  const w = maxX - minX + 1;
  const h = maxY - minY + 1;
  const pixels = [];
  for (let y = 0; y < h; y += 1) {
    for (let x = 0; x < w; x += 1) {
      const colour = colours[(y + minY) * WIDTH + x + minX];
      pixels.push(colour === null ? null : hex(colour));
    }
  }
  if (minX === 0 || minY === 0 || maxX === WIDTH - 1 || maxY === HEIGHT - 1) {
    throw new Error("figure touches the edge of its drawing area");
  }
  return { w, h, pixels, left: minX + LEFT, top: minY + TOP };
}
