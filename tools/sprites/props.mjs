import { createFigure, tone } from "./figure.mjs";
import { polygon, rotationAbout } from "./shapes.mjs";
import { weaponDrawings, weaponNames } from "./weapons.mjs";

function weapon(name) {
  const fig = createFigure({ outline: "#2e2230" });
  fig.withTransform(rotationAbout(Math.PI / 6, 0, 0), () => weaponDrawings[name](fig, 0));
  return fig.render();
}

const stoneOutline = [[-13, -4], [-9, -12], [-1, -14.5], [8, -12], [13.5, -5], [13, 5], [7, 12.5], [-3, 14], [-11, 9], [-14, 2]];

// A lumpy pebble turning a quarter per frame; its light stays upper-left.
function stone(palette, quarter) {
  const fig = createFigure({ outline: "#262a30" });
  fig.withTransform(rotationAbout((quarter * Math.PI) / 2, 0, 0), () => {
    fig.part(polygon(stoneOutline), palette.body, { shade: 3 });
    fig.part(polygon([[-6, -7], [-2, -9], [1, -6], [-3, -4]]), palette.fleck, { z: 1, line: false, shade: 0, rim: false });
    fig.part(polygon([[4, 3], [8, 2], [7, 6], [4, 6]]), palette.fleck, { z: 1, line: false, shade: 0, rim: false });
    fig.pixels(-8, 3, ["c..", ".cc", "...", "..."], { c: palette.crack }, 5);
  });
  return fig.render();
}

const gray = { body: tone("#9aa3ad", "#c9d0d6", "#6b7480"), fleck: tone("#838c97"), crack: "#4b525c" };
const brown = { body: tone("#a47a55", "#cba37b", "#755236"), fleck: tone("#8c6442"), crack: "#553a25" };

export function propArt() {
  return weaponNames
    .map(weapon)
    .concat([0, 1, 2, 3].map((q) => stone(gray, q)), [0, 1, 2, 3].map((q) => stone(brown, q)));
}
