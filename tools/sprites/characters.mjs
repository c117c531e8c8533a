import { tone } from "./figure.mjs";
import {
  box,
  capsule,
  circle,
  ellipse,
  intersect,
  minus,
  polygon,
  rotationAbout,
  roundBox,
  union,
} from "./shapes.mjs";

const deg = Math.PI / 180;
const tilted = (fig, angle, x, y, draw) => fig.withTransform(rotationAbout(angle * deg, x, y), draw);

const ink = (outline, extra = {}) => ({ k: outline, w: "#ffffff", m: "#c2364f", b: "#ff9fb8", ...extra });

// Round rice-cake head, a sprout on top and a pink scarf.
const mochi = (() => {
  const outline = "#4a2c3a";
  const cream = tone("#fbe9df", "#fffaf5", "#e5bfb3");
  const pink = tone("#f48fb1", "#ffb8cf", "#cc5f88");
  const leaf = tone("#62b64c", "#9be07a", "#3e8a3b");
  return {
    weapon: "squeaky-hammer",
    outline,
    ink: ink(outline),
    shoulders: [[5, -14], [-4, -14]],
    arm: { tone: cream, backTone: tone("#e9cdc2", "#f3ddd3", "#d2aa9f"), width: 2.3, hand: 2.6, length: 5.5 },
    leg: { tone: cream, backTone: tone("#e9cdc2", "#f3ddd3", "#d2aa9f"), width: 2.4, footW: 3.2, toe: 0.6, footTone: pink },
    face: { eyes: [[3, -28], [10, -28]], mouth: [5.5, -24], blush: [[1, -25], [11, -25]] },
    body(fig) {
      fig.part(ellipse(0, -10.5, 8.5, 7.5), cream, { z: 0, shade: 2 });
      fig.part(roundBox(-8, -18, 9, -14.5, 1.6), pink, { z: 3, shade: 1 });
      fig.part(polygon([[-7, -16], [-12, -11], [-7.5, -10.5], [-5, -15]]), pink, { z: 1, shade: 1 });
    },
    head(fig) {
      fig.part(ellipse(0.5, -27.5, 16.2, 13.2), cream, { z: 5, shade: 3 });
      tilted(fig, -30, 0, -40, () => fig.part(ellipse(-3, -41.6, 3.2, 1.7), leaf, { z: 4, shade: 1 }));
      tilted(fig, 25, 2, -40, () => fig.part(ellipse(4.5, -42, 3.4, 1.8), leaf, { z: 4, shade: 1 }));
    },
  };
})();

// A cat: pointed ears, a striped brow, a white muzzle and a curling tail.
const mint = (() => {
  const outline = "#1f3d3a";
  const fur = tone("#8ee0c4", "#c8f7e6", "#55b396");
  const back = tone("#71c9ab", "#9fe2ca", "#43977e");
  const white = tone("#f4fff9", "#ffffff", "#cdeee2");
  const pink = tone("#ff9fb8");
  return {
    weapon: "foam-baton",
    outline,
    ink: ink(outline, { n: "#e8607e", s: "#2f7d68" }),
    shoulders: [[4.5, -13.5], [-4, -13.5]],
    arm: { tone: fur, backTone: back, width: 2, hand: 2.4, length: 6, handTone: white },
    leg: { tone: fur, backTone: back, width: 2.1, footW: 3, toe: 0.8, footTone: white },
    face: { eyes: [[3, -27], [10, -27]], mouth: [9.5, -22] },
    behind(fig) {
      fig.part(capsule(-6, -8, -12, -13, 2), fur, { z: -6, shade: 1, group: "tail" });
      fig.part(capsule(-12, -13, -15.5, -21, 2), fur, { z: -6, shade: 1, group: "tail" });
      fig.part(capsule(-15.5, -21, -13, -26, 2.1), tone("#43977e", "#55b396", "#2f7d68"), { z: -6, shade: 1, group: "tail" });
    },
    body(fig) {
      fig.part(ellipse(0, -10.5, 8, 7.5), fur, { z: 0, shade: 2 });
      fig.part(ellipse(2.5, -9.5, 4.5, 5), white, { z: 1, line: false, shade: 1, rim: false });
    },
    head(fig) {
      const head = ellipse(1, -25.5, 14.6, 11.5);
      fig.part(head, fur, { z: 5, shade: 3, group: "head" });
      fig.part(polygon([[-11, -30], [-9.5, -43.5], [-1.5, -35]]), fur, { z: 5, shade: 1, group: "head" });
      fig.part(polygon([[5, -36], [12.5, -43.5], [14, -29]]), fur, { z: 5, shade: 1, group: "head" });
      fig.part(polygon([[-8.8, -34], [-8.5, -40], [-4.5, -35.5]]), pink, { z: 6, line: false, shade: 0, rim: false });
      fig.part(polygon([[7.5, -35.5], [11.5, -40], [12, -33]]), pink, { z: 6, line: false, shade: 0, rim: false });
      fig.part(ellipse(9.5, -21.5, 5, 3.6), white, { z: 6, line: false, shade: 1, rim: false });
      fig.pixels(0, -36, ["s.s.s", "s.s.s"], { s: "#43977e" }, 40);
      fig.pixels(9, -24, ["nn"], { n: "#e8607e" }, 60);
    },
  };
})();

// A round chick: one egg-shaped body, a tuft, a beak and little wings.
const sunny = (() => {
  const outline = "#4a3218";
  const yellow = tone("#ffd84d", "#fff3a1", "#e6a12e");
  const wing = tone("#ffc93a", "#ffe27a", "#d68f1f");
  const orange = tone("#ff8a1f", "#ffb04d", "#cf5f17");
  return {
    weapon: "practice-sword",
    outline,
    ink: ink(outline, { b: "#ff9a6b" }),
    shoulders: [[4, -16], [-5, -16]],
    arm: { tone: wing, backTone: tone("#e8ae2a", "#f5c955", "#c07d1a"), width: 2.4, hand: 2.8, length: 6 },
    leg: { tone: orange, width: 1.1, footW: 3.4, toe: 1, footTone: orange },
    face: { eyes: [[4, -29], [11, -29]], blush: [[2, -25], [13, -25]] },
    body(fig) {
      fig.part(ellipse(0, -14, 12, 10.5), yellow, { z: 0, shade: 2, group: "egg" });
      fig.part(ellipse(2, -12, 7, 6), tone("#fff3a1", "#fffbe0", "#f3d66a"), { z: 1, line: false, shade: 1, rim: false });
    },
    head(fig) {
      fig.part(ellipse(1, -27, 14, 12.5), yellow, { z: 0.5, shade: 3, group: "egg" });
      tilted(fig, -25, 0, -38, () => fig.part(ellipse(-1.5, -40.5, 1.6, 3.5), orange, { z: 0.2, shade: 1 }));
      tilted(fig, 15, 1, -38, () => fig.part(ellipse(2.5, -41, 1.6, 3.6), orange, { z: 0.2, shade: 1 }));
      fig.part(polygon([[13, -28.5], [20, -25.5], [13, -22.5]]), orange, { z: 6, shade: 1 });
    },
  };
})();

// A fox: tall ears, a pointed snout and a huge tail with a pale tip.
const coral = (() => {
  const outline = "#4a1f1a";
  const fur = tone("#ff7f5c", "#ffb59e", "#d4503a");
  const back = tone("#e86a4a", "#f79a7f", "#b9412f");
  const cream = tone("#ffe8cf", "#fff8ee", "#e8bd94");
  const sock = tone("#6a3a36", "#8a5550", "#4a2626");
  return {
    weapon: "rubber-chicken",
    outline,
    ink: ink(outline, { n: outline }),
    shoulders: [[4.5, -13.5], [-4, -13.5]],
    arm: { tone: fur, backTone: back, width: 2, hand: 2.3, length: 6, handTone: sock },
    leg: { tone: sock, width: 2, footW: 3, toe: 0.8 },
    face: { eyes: [[2, -27], [8, -27]], mouth: [10, -21] },
    behind(fig, pose) {
      const swing = pose.face === "hurt" ? -15 : pose.face === "dizzy" ? -12 : 0;
      tilted(fig, -24 + swing, -6, -8, () => {
        fig.part(ellipse(-6, -19, 6.5, 11.5), fur, { z: -6, shade: 2, group: "tail" });
        fig.part(intersect(ellipse(-6, -19, 6.5, 11.5), box(-20, -40, 8, -26)), cream, { z: -5, shade: 1, group: "tail" });
      });
    },
    body(fig) {
      fig.part(ellipse(0, -10.5, 7.5, 7.5), fur, { z: 0, shade: 2 });
      fig.part(ellipse(2.5, -11, 4, 5.5), cream, { z: 1, line: false, shade: 1, rim: false });
    },
    head(fig) {
      fig.part(ellipse(0, -25.5, 12.5, 11), fur, { z: 5, shade: 3, group: "head" });
      fig.part(polygon([[-10.5, -29], [-8, -44], [-1, -34]]), fur, { z: 5, shade: 1, group: "head" });
      fig.part(polygon([[2.5, -35], [9, -44], [11, -29]]), fur, { z: 5, shade: 1, group: "head" });
      fig.part(polygon([[-8, -33], [-7.5, -41], [-3.5, -35]]), cream, { z: 6, line: false, shade: 0, rim: false });
      fig.part(polygon([[4.5, -35], [8.5, -41], [9.5, -32]]), cream, { z: 6, line: false, shade: 0, rim: false });
      fig.part(union(ellipse(8, -21.5, 5.5, 4), polygon([[8, -25.5], [17, -22.5], [8, -17.5]])), cream, { z: 6, shade: 1, group: "head" });
      fig.pixels(15, -24, ["kk", "kk"], { k: outline }, 60);
    },
  };
})();

// A glowing mushroom: a wide cap with shining spots over a small face.
const lumi = (() => {
  const outline = "#2a1f4a";
  const cap = tone("#9a78ee", "#c9b2ff", "#6a4cc0");
  const stem = tone("#f3e3cc", "#fff7ea", "#d2b894");
  const glow = tone("#9ff6ff", "#eaffff", "#5fd6e8");
  const collar = tone("#d8cbff", "#f0eaff", "#a996e0");
  return {
    weapon: "foam-glove",
    sweat: [16, -21],
    outline,
    ink: ink(outline, { b: "#8fe9ff" }),
    shoulders: [[4.5, -12.5], [-4, -12.5]],
    arm: { tone: stem, backTone: tone("#e3cfb2", "#f0e2cc", "#c2a67f"), width: 1.9, hand: 2.3, length: 6 },
    leg: { tone: stem, backTone: tone("#e3cfb2", "#f0e2cc", "#c2a67f"), width: 2.2, footW: 3, toe: 0.6, footTone: cap },
    face: { eyes: [[2, -22], [8, -22]], mouth: [5, -18.5], blush: [[0, -19], [9, -19]] },
    body(fig) {
      fig.part(roundBox(-6, -17, 7, -4, 4), stem, { z: 0, shade: 2 });
      fig.part(ellipse(0.5, -15, 8.5, 2.4), collar, { z: 1, shade: 1 });
    },
    head(fig) {
      fig.part(ellipse(1.5, -20.5, 9.5, 7), stem, { z: 4, shade: 2 });
      const dome = intersect(ellipse(-0.5, -27.5, 19, 16.5), box(-30, -60, 30, -25.5));
      fig.part(union(dome, roundBox(-19.5, -29, 18.5, -24, 2.5)), cap, { z: 5, shade: 3, group: "cap" });
      for (const [x, y, r] of [[-9, -36, 2.8], [2, -40, 2.4], [11, -34, 3], [-15, -29.5, 1.8], [4, -31, 1.7], [16, -28.5, 1.5]]) {
        fig.part(circle(x, y, r), glow, { z: 6, line: false, shade: 1, rim: false });
      }
    },
  };
})();

// A dog: floppy ears, a dark eye patch, a long snout and a teal bandana.
const rusty = (() => {
  const outline = "#3a2015";
  const fur = tone("#c8703f", "#e8a070", "#97502a");
  const back = tone("#b3623a", "#cf8a5f", "#854424");
  const ear = tone("#7a3f22", "#9a5a36", "#5a2c17");
  const cream = tone("#f5dcc0", "#fff1e0", "#d8b690");
  const scarf = tone("#2f9fb5", "#5cc8d8", "#207588");
  return {
    weapon: "fly-swatter",
    outline,
    ink: ink(outline),
    shoulders: [[4.5, -13.5], [-4, -13.5]],
    arm: { tone: fur, backTone: back, width: 2.1, hand: 2.5, length: 6, handTone: cream },
    leg: { tone: fur, backTone: back, width: 2.2, footW: 3.1, toe: 0.8, footTone: cream },
    face: { eyes: [[2, -28], [9, -28]], mouth: [11, -21.5] },
    behind(fig, pose) {
      const wag = pose.face === "hurt" ? 40 : pose.face === "open" || pose.face === "blink" ? -10 : 10;
      tilted(fig, wag, -6, -9, () => fig.part(capsule(-6, -9, -12, -15, 1.8), fur, { z: -6, shade: 1 }));
    },
    body(fig) {
      fig.part(ellipse(0, -10.5, 8.5, 7.5), fur, { z: 0, shade: 2 });
      fig.part(ellipse(2.5, -9.5, 4.5, 5), cream, { z: 1, line: false, shade: 1, rim: false });
      fig.part(roundBox(-7.5, -18, 8.5, -15, 1.4), scarf, { z: 3, shade: 1 });
      fig.part(polygon([[0.5, -16], [8, -16], [5, -10.5]]), scarf, { z: 3, shade: 1 });
    },
    head(fig, pose) {
      fig.part(ellipse(0.5, -26.5, 13.5, 11.5), fur, { z: 5, shade: 3, group: "head" });
      fig.part(ellipse(9, -30, 3.6, 3.6), tone("#97502a", "#a85d35", "#7a3f22"), { z: 6, line: false, shade: 0, rim: false });
      fig.part(union(ellipse(10, -22.5, 6, 4.2), roundBox(8, -26, 17, -19, 3)), cream, { z: 6, shade: 1, group: "snout" });
      fig.part(ellipse(16, -24.5, 2, 1.6), tone("#2a1710", "#5a3a2a", "#1a0d08"), { z: 7, shade: 0 });
      fig.part(polygon([[-4, -36], [-2.5, -41], [-0.5, -37.5], [1.5, -40.5], [2.5, -36]]), fur, { z: 4.8, shade: 0 });
      const flop = pose.face === "hurt" ? -35 : pose.bob < 0 ? -8 : 0;
      tilted(fig, 18 + flop, -8, -33, () => fig.part(ellipse(-10, -25.5, 4, 9), ear, { z: 7, shade: 1 }));
    },
  };
})();

// A boxy robot: a wide screen head, side bolts, an antenna with a red bulb.
const byte = (() => {
  const outline = "#1e2530";
  const metal = tone("#a9bccc", "#d8e4ee", "#74889c");
  const back = tone("#8fa3b5", "#b8c9d8", "#5f7386");
  const dark = tone("#1d2b3a", "#2c4056", "#141d27");
  const orange = tone("#ff9a3d", "#ffc27a", "#d4701f");
  return {
    weapon: "paper-roll",
    outline,
    ink: ink(outline, { k: "#7ff6ff", w: "#ffffff", m: "#ff6b8a", b: "#ff9a3d" }),
    shoulders: [[5.5, -12], [-4.5, -12]],
    arm: { tone: metal, backTone: back, width: 1.5, hand: 2.4, length: 5.5, handTone: orange },
    leg: { tone: back, width: 1.8, footW: 3.4, toe: 0.6, footTone: metal },
    face: { eyes: [[3, -26], [10, -26]], mouth: [6, -22], blush: [[1, -22.5], [12, -22.5]] },
    body(fig) {
      fig.part(roundBox(-7.5, -15, 8.5, -4, 2.5), metal, { z: 0, shade: 2 });
      fig.pixels(-1, -12, ["rg", ".."], { r: "#ff5a5a", g: "#7dff9a" }, 30);
    },
    head(fig) {
      fig.part(roundBox(-14, -33, 17, -14, 4), metal, { z: 5, shade: 3 });
      fig.part(roundBox(-8.5, -30, 14.5, -17, 3), dark, { z: 6, line: false, shade: 0, rim: false });
      fig.part(circle(-15, -23.5, 2), orange, { z: 4, shade: 1 });
      fig.part(circle(18, -23.5, 2), orange, { z: 4, shade: 1 });
      fig.part(capsule(2, -33, 3, -36, 0.7), dark, { z: 4, shade: 0 });
      fig.part(circle(3.2, -36.6, 1.4), tone("#ff5a5a", "#ffb0b0", "#c43a3a"), { z: 4, shade: 1 });
    },
  };
})();

// A bunny: long ears, one of them folded, a berry on its brow and a puff tail.
const berry = (() => {
  const outline = "#43183a";
  const fur = tone("#e57ac0", "#f7b5e0", "#b8509a");
  const back = tone("#cf67ab", "#e796cb", "#9c3f82");
  const inner = tone("#ffd6ec");
  const puff = tone("#fff0f8", "#ffffff", "#e8c2d8");
  const leaf = tone("#62b64c", "#9be07a", "#3e8a3b");
  return {
    weapon: "soft-mallet",
    outline,
    ink: ink(outline),
    shoulders: [[4.5, -13.5], [-4, -13.5]],
    arm: { tone: fur, backTone: back, width: 2, hand: 2.4, length: 6 },
    leg: { tone: fur, backTone: back, width: 2.2, footW: 3.6, toe: 1, footTone: puff },
    face: { eyes: [[3, -25], [9.5, -25]], mouth: [8, -20.5], blush: [[1, -22], [11, -22]] },
    behind(fig) {
      fig.part(circle(-13, -9.5, 3.8), puff, { z: -6, shade: 1 });
    },
    body(fig) {
      fig.part(ellipse(0, -10.5, 10, 7.5), fur, { z: 0, shade: 2 });
      fig.part(ellipse(2.5, -9.5, 5, 5), puff, { z: 1, line: false, shade: 1, rim: false });
    },
    head(fig, pose) {
      const droop = pose.face === "hurt" ? -20 : 0;
      tilted(fig, -12 + droop, -3, -31, () => {
        fig.part(ellipse(-4.5, -37, 3.4, 7.5), back, { z: 3, shade: 1 });
      });
      tilted(fig, 14, 3, -31, () => {
        fig.part(ellipse(4, -36.5, 3.4, 6.5), fur, { z: 4, shade: 1 });
        fig.part(ellipse(4.4, -36.5, 1.4, 5), inner, { z: 4.2, line: false, shade: 0, rim: false });
      });
      fig.part(ellipse(1, -23.5, 15, 10.5), fur, { z: 5, shade: 3 });
      fig.part(circle(-5, -31, 2.4), tone("#7b3fc4", "#a877ee", "#4f2290"), { z: 6, shade: 1 });
      tilted(fig, -30, -5, -33, () => fig.part(ellipse(-3.5, -33.8, 2, 1), leaf, { z: 6.5, shade: 0 }));
      fig.pixels(7.5, -22, ["nn"], { n: "#c2364f" }, 60);
    },
  };
})();

export const characterDesigns = { mochi, mint, sunny, coral, lumi, rusty, byte, berry };
