// Shapes are predicates over art-pixel coordinates (x right, y down); a pixel
// belongs to a shape when its centre does.

export const ellipse = (cx, cy, rx, ry) => (x, y) => ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1;

export const circle = (cx, cy, r) => ellipse(cx, cy, r, r);

export const box = (x0, y0, x1, y1) => (x, y) => x >= x0 && x < x1 && y >= y0 && y < y1;

export const roundBox = (x0, y0, x1, y1, r) => (x, y) => {
  if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
  const qx = Math.max(x0 + r - x, 0, x - (x1 - r));
  const qy = Math.max(y0 + r - y, 0, y - (y1 - r));
  return qx * qx + qy * qy <= r * r;
};

export const capsule = (ax, ay, bx, by, r) => (x, y) => {
  const dx = bx - ax;
  const dy = by - ay;
  const len2 = dx * dx + dy * dy || 1;
  const t = Math.max(0, Math.min(1, ((x - ax) * dx + (y - ay) * dy) / len2));
  const px = ax + t * dx - x;
  const py = ay + t * dy - y;
  return px * px + py * py <= r * r;
};

export const polygon = (points) => (x, y) => {
  let inside = false;
  for (let i = 0, j = points.length - 1; i < points.length; j = i++) {
    const [xi, yi] = points[i];
    const [xj, yj] = points[j];
    if (yi > y !== yj > y && x < ((xj - xi) * (y - yi)) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
};

export const union = (...shapes) => (x, y) => shapes.some((shape) => shape(x, y));

export const minus = (shape, cut) => (x, y) => shape(x, y) && !cut(x, y);

export const intersect = (a, b) => (x, y) => a(x, y) && b(x, y);

// Affine maps as [a, b, c, d, e, f]: X = a·x + c·y + e, Y = b·x + d·y + f.
export const identity = [1, 0, 0, 1, 0, 0];

export function compose(outer, inner) {
  const [a1, b1, c1, d1, e1, f1] = outer;
  const [a2, b2, c2, d2, e2, f2] = inner;
  return [
    a1 * a2 + c1 * b2,
    b1 * a2 + d1 * b2,
    a1 * c2 + c1 * d2,
    b1 * c2 + d1 * d2,
    a1 * e2 + c1 * f2 + e1,
    b1 * e2 + d1 * f2 + f1,
  ];
}

export const translation = (dx, dy) => [1, 0, 0, 1, dx, dy];

export function rotationAbout(angle, px, py) {
  const cos = Math.cos(angle);
  const sin = Math.sin(angle);
  return [cos, sin, -sin, cos, px - cos * px + sin * py, py - sin * px - cos * py];
}

export const mirrorX = (px) => [-1, 0, 0, 1, 2 * px, 0];

export function applyMatrix(m, x, y) {
  return [m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]];
}

export function transformed(shape, m) {
  const det = m[0] * m[3] - m[1] * m[2];
  const ia = m[3] / det;
  const ib = -m[1] / det;
  const ic = -m[2] / det;
  const id = m[0] / det;
  return (x, y) => {
    const dx = x - m[4];
    const dy = y - m[5];
    return shape(ia * dx + ic * dy, ib * dx + id * dy);
  };
}

// A ring sector around (cx, cy) between radii r0 and r1, angles in radians
// measured like the arm angles: 0 points down, π/2 to the right.
export const arc = (cx, cy, r0, r1, a0, a1) => (x, y) => {
  const dx = x - cx;
  const dy = y - cy;
  const r = Math.hypot(dx, dy);
  if (r < r0 || r > r1) return false;
  const a = Math.atan2(dx, dy);
  return a >= Math.min(a0, a1) && a <= Math.max(a0, a1);
};
