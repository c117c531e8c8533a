import { drawFace } from "./face.mjs";
import { createFigure, tone } from "./figure.mjs";
import { drawHeldWeapon } from "./weapons.mjs";
import { arc, capsule, circle, compose, ellipse, polygon, rotationAbout, translation, union } from "./shapes.mjs";

const deg = Math.PI / 180;

export function armEnd(shoulder, angle, length) {
  const a = angle * deg;
  return [shoulder[0] + Math.sin(a) * length, shoulder[1] + Math.cos(a) * length];
}

// A limb as a rounded stroke ending in a round hand or paw.
export function drawArm(fig, shoulder, angle, look, z) {
  const hand = armEnd(shoulder, angle, look.length);
  const group = `arm${z}`;
  fig.part(capsule(shoulder[0], shoulder[1], hand[0], hand[1], look.width), look.tone, { z, shade: 1, group });
  fig.part(circle(hand[0], hand[1], look.hand), look.handTone ?? look.tone, { z: z + 0.5, shade: 1, group });
  return hand;
}

export function drawLeg(fig, hip, foot, look, z) {
  const group = `leg${z}`;
  fig.part(capsule(hip[0], hip[1], foot[0], foot[1] - 2, look.width), look.tone, { z, shade: 1, group });
  fig.part(ellipse(foot[0] + look.toe, foot[1] - 2, look.footW, 2), look.footTone ?? look.tone, { z: z + 0.5, shade: 1, group });
}

const stone = { base: "#9aa3ad", light: "#c9d0d6", shade: "#6b7480" };
const swoosh = { base: "#f4fbff", light: "#ffffff", shade: "#bfe3f5" };

// Poses a character design: legs stay planted, everything above the hips
// leans around the hips, and the face is drawn last as flat pixels.
export function drawCharacter(design, pose) {
  const fig = createFigure({ outline: design.outline });
  const [frontFoot, backFoot] = pose.feet;
  const [frontLift, backLift] = pose.lift ?? [0, 0];
  drawLeg(fig, [1.5, -7], [frontFoot, -frontLift], design.leg, 2);
  drawLeg(fig, [-1.5, -7], [backFoot, -backLift], { ...design.leg, tone: design.leg.backTone ?? design.leg.tone, footTone: design.leg.backFootTone ?? design.leg.footTone }, -4);
  const upper = compose(rotationAbout(pose.lean, 0, -6), translation(pose.sway, pose.bob));
  fig.withTransform(upper, () => {
    design.behind?.(fig, pose);
    drawArm(fig, design.shoulders[1], pose.back, { ...design.arm, tone: design.arm.backTone ?? design.arm.tone }, -3);
    design.body(fig, pose);
    design.head(fig, pose);
    // An arm raised backwards passes behind the head, in front of the body.
    const armZ = pose.front < -110 ? 4 : 20;
    const reach = { ...design.arm, length: design.arm.length * (pose.reach ?? 1) };
    const hand = drawArm(fig, design.shoulders[0], pose.front, reach, armZ);
    if (pose.weapon) drawHeldWeapon(fig, design.weapon, hand, pose.weaponAngle ?? pose.front, armZ - 0.5);
    if (pose.hold) fig.part(circle(hand[0] - 0.5, hand[1] - 2, 3.2), stone, { z: armZ + 1, shade: 1 });
    if (pose.swoosh) {
      const [sx, sy] = design.shoulders[0];
      fig.part(arc(sx, sy, 14, 15.8, 100 * deg, 142 * deg), swoosh, { z: 4.5, shade: 0, rim: false });
      fig.part(arc(sx, sy, 10.8, 11.9, 104 * deg, 128 * deg), swoosh, { z: 4.5, shade: 0, rim: false });
    }
    drawFace(fig, pose.face, design.face, design.ink);
  });
  if (pose.face === "hurt") drawSweat(fig, design.sweat ?? [17, -35]);
  return fig.render();
}

const sweatTone = tone("#8fd8ff", "#e6f7ff", "#4fa8e0");

// Drops flung off the head by a blow; a cartoon shorthand for recoil.
function drawSweat(fig, [x, y]) {
  const drop = (cx, cy, r) => union(circle(cx, cy, r), polygon([[cx - r * 0.9, cy - r * 0.4], [cx - r * 2.2, cy - r * 2.2], [cx + r * 0.4, cy - r * 0.9]]));
  fig.part(drop(x, y, 1.6), sweatTone, { z: 30, shade: 1 });
  fig.part(drop(x + 3.5, y + 6, 1.3), sweatTone, { z: 30, shade: 1 });
}
