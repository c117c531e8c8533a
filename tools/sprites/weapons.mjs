import { tone } from "./figure.mjs";
import { capsule, circle, compose, ellipse, polygon, rotationAbout, roundBox, translation, union } from "./shapes.mjs";

// Soft toy weapons, drawn with the grip at (0, 0) and the business end
// pointing up (−y); each character swings its own.
const wood = tone("#c48a4e", "#e0ad72", "#8f5f30");

export const weaponDrawings = {
  "squeaky-hammer": (fig, z) => {
    fig.part(capsule(0, 1.5, 0, -8, 1), tone("#ffd166", "#ffe49c", "#d9a23a"), { z, shade: 1 });
    fig.part(roundBox(-4.5, -13, 4.5, -7.5, 2), tone("#f06fa0", "#ffa6c8", "#c2457a"), { z: z + 0.1, shade: 1 });
    fig.part(roundBox(-4.5, -13, -2.5, -7.5, 1), tone("#ffe0ec", "#ffffff", "#e8b5cb"), { z: z + 0.2, shade: 0 });
  },
  "foam-baton": (fig, z) => {
    fig.part(capsule(0, 1.5, 0, -2, 1.2), tone("#3b4a6b", "#56698f", "#27324a"), { z, shade: 1 });
    fig.part(capsule(0, -2.5, 0, -12, 2), tone("#5aa9ff", "#a6d2ff", "#2f78d0"), { z: z + 0.1, shade: 1 });
  },
  "practice-sword": (fig, z) => {
    fig.part(capsule(0, 1.5, 0, -1, 0.9), tone("#7a4a2a", "#9c653d", "#573018"), { z, shade: 0 });
    fig.part(roundBox(-3.2, -2.6, 3.2, -1, 0.6), wood, { z: z + 0.1, shade: 1 });
    fig.part(polygon([[-1.5, -2.6], [1.5, -2.6], [1.5, -11], [0, -13], [-1.5, -11]]), wood, { z: z + 0.2, shade: 1 });
  },
  "rubber-chicken": (fig, z) => {
    fig.part(capsule(0, 1.5, 0, -7, 1.2), tone("#ffe14d", "#fff3a1", "#d9b21f"), { z, shade: 1 });
    fig.part(ellipse(0.5, -10, 2.6, 3.4), tone("#ffe14d", "#fff3a1", "#d9b21f"), { z: z + 0.1, shade: 1 });
    fig.part(polygon([[2.6, -11], [5, -10], [2.6, -9]]), tone("#ff8a1f"), { z: z + 0.2, shade: 0 });
    fig.part(union(circle(-0.5, -13.4, 1.1), circle(1, -13.6, 1.1)), tone("#ff4d4d", "#ff8a8a", "#c42f2f"), { z: z - 0.1, shade: 0 });
  },
  "foam-glove": (fig, z) => {
    fig.part(roundBox(-2.4, -3, 2.4, 1.5, 0.8), tone("#ffffff", "#ffffff", "#d5d9e0"), { z, shade: 1 });
    fig.part(ellipse(0, -7.5, 4.4, 5), tone("#ff5a5a", "#ff9a9a", "#c43a3a"), { z: z + 0.1, shade: 2 });
    fig.part(ellipse(-3.6, -6, 1.8, 2.4), tone("#ff5a5a", "#ff9a9a", "#c43a3a"), { z: z + 0.2, shade: 1 });
  },
  "fly-swatter": (fig, z) => {
    fig.part(capsule(0, 1.5, 0, -6, 0.8), tone("#3fae5a", "#7ddb8f", "#2a7a3d"), { z, shade: 0 });
    fig.part(roundBox(-4, -13, 4, -6, 2), tone("#3fae5a", "#7ddb8f", "#2a7a3d"), { z: z + 0.1, shade: 1 });
    fig.pixels(-2, -12, ["a.a.", ".a.a", "a.a.", ".a.a", "a.a."], { a: "#2a7a3d" }, 70);
  },
  "paper-roll": (fig, z) => {
    fig.part(capsule(0, 1.5, 0, -12, 2), tone("#f4f1ea", "#ffffff", "#c9c2b3"), { z, shade: 1 });
    fig.pixels(-1, -9, ["gg", "..", "..", "gg"], { g: "#9c9382" }, 70);
  },
  "soft-mallet": (fig, z) => {
    fig.part(capsule(0, 1.5, 0, -7, 0.9), wood, { z, shade: 1 });
    fig.part(roundBox(-5, -12.5, 5, -6.5, 3), tone("#ff9a3d", "#ffc27a", "#d4701f"), { z: z + 0.1, shade: 2 });
  },
};

export const weaponNames = Object.keys(weaponDrawings);

// Draws a weapon held at `hand`, pointing along an arm angle (degrees from
// straight down, positive towards the facing side).
export function drawHeldWeapon(fig, name, hand, angle, z) {
  const turn = Math.PI - (angle * Math.PI) / 180;
  fig.withTransform(compose(translation(hand[0], hand[1]), rotationAbout(turn, 0, 0)), () => weaponDrawings[name](fig, z));
}
