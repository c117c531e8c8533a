// Eyes and mouths as flat pixels; "k" is the ink colour, "w" a shine, "m" the
// inside of an open mouth, "b" blush.
const eyes = {
  open: [["wk", "kk", "kk"], ["wk", "kk", "kk"]],
  blink: [["..", "..", "kk"], ["..", "..", "kk"]],
  focus: [["k..", ".kk", ".kk"], ["..k", "kk.", "kk."]],
  shout: [["wk", "kk", "kk"], ["wk", "kk", "kk"]],
  hurt: [["k..", ".k.", "k.."], ["..k", ".k.", "..k"]],
  dizzy: [["k.k", ".k.", "k.k"], ["k.k", ".k.", "k.k"]],
};

const mouths = {
  open: ["k.k", ".k."],
  blink: ["k.k", ".k."],
  focus: ["kk"],
  shout: ["kk", "mm"],
  hurt: ["kkk", "kmk"],
  dizzy: [".k.", "k.k"],
};

export function drawFace(fig, expression, face, palette) {
  const [back, front] = eyes[expression];
  const shift = back[0].length === 3 ? -0.5 : 0;
  fig.pixels(face.eyes[0][0] + shift, face.eyes[0][1], back, palette);
  fig.pixels(face.eyes[1][0] + shift, face.eyes[1][1], front, palette);
  if (face.mouth) fig.pixels(face.mouth[0], face.mouth[1], mouths[expression], palette);
  if (face.blush && expression !== "hurt") {
    for (const [x, y] of face.blush) fig.pixels(x, y, ["bb"], palette, 50);
  }
}
