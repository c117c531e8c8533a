import { createFigure, tone } from "./figure.mjs";
import { arc, circle, polygon } from "./shapes.mjs";

const deg = Math.PI / 180;

function star(cx, cy, outer, inner, points, turn = 0) {
  const corners = [];
  for (let i = 0; i < points * 2; i += 1) {
    const r = i % 2 === 0 ? outer : inner;
    const a = turn + (i * Math.PI) / points;
    corners.push([cx + Math.sin(a) * r, cy - Math.cos(a) * r]);
  }
  return polygon(corners);
}

const slash = tone("#dff4ff", "#ffffff", "#9fd3f0");
const spark = tone("#ffe45c", "#fffbe0", "#ff9f1c");
const hot = tone("#ffffff", "#ffffff", "#ffe9a8");
const gold = tone("#ffd23f", "#fff2a8", "#e09a12");
const dust = tone("#d9cbb4", "#f3ead9", "#ae9d84");

function swoosh(step) {
  const fig = createFigure({ outline: "#35507a" });
  const r = 9 + step * 2;
  const width = [3.2, 3, 2.2, 1.4][step];
  fig.part(arc(0, 6, r, r + width, (60 + step * 6) * deg, (170 - step * 4) * deg), slash, { shade: 0, rim: false });
  if (step < 3) fig.part(arc(0, 6, r - 3, r - 2, 85 * deg, 140 * deg), slash, { shade: 0, rim: false });
  return fig.render();
}

function impact(step) {
  const fig = createFigure({ outline: "#7a3410" });
  if (step === 0) {
    fig.part(star(0, 0, 8.5, 3, 4), spark, { shade: 1 });
    fig.part(circle(0, 0, 2.2), hot, { z: 1, line: false, shade: 0, rim: false });
  } else if (step === 1) {
    fig.part(star(0, 0, 14, 5, 8, 11 * deg), spark, { shade: 2 });
    fig.part(circle(0, 0, 4), hot, { z: 1, line: false, shade: 0, rim: false });
  } else if (step === 2) {
    fig.part(star(0, 0, 17, 9, 8), spark, { shade: 2 });
    fig.part(circle(0, 0, 6.5), hot, { z: 1, line: false, shade: 0, rim: false });
  } else {
    for (let i = 0; i < 8; i += 1) {
      const a = (i * 45 + 22) * deg;
      fig.part(star(Math.sin(a) * 13, -Math.cos(a) * 13, 3.2, 1.2, 4, a), spark, { shade: 1 });
    }
  }
  return fig.render();
}

// Three stars circling over a dazed head; the one behind is smaller.
function stun(step) {
  const fig = createFigure({ outline: "#5a3a08" });
  for (let i = 0; i < 3; i += 1) {
    const a = (step * 30 + i * 120) * deg;
    const x = Math.sin(a) * 13;
    const y = Math.cos(a) * 7;
    const size = 5 + Math.cos(a) * 1.5;
    fig.part(star(x, y - 2, size, size * 0.45, 5), gold, { z: Math.cos(a), shade: 1 });
  }
  return fig.render();
}

function puffs(step) {
  const fig = createFigure({ outline: "#6b5a46" });
  const spread = [5, 9, 12, 14][step];
  const size = [4.5, 5.5, 4.5, 3][step];
  fig.part(circle(0, -size * 0.3, size * 1.1), dust, { shade: 1 });
  fig.part(circle(-spread, 1, size), dust, { shade: 1 });
  fig.part(circle(spread, 1, size * 0.9), dust, { shade: 1 });
  if (step > 0) fig.part(circle(-spread * 0.5, -size * 1.3, size * 0.7), dust, { shade: 1 });
  return fig.render();
}

export function effectArt() {
  return [0, 1, 2, 3].map(swoosh).concat([0, 1, 2, 3].map(impact), [0, 1, 2, 3].map(stun), [0, 1, 2, 3].map(puffs));
}
