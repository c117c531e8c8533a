// The sixteen poses every character sheet shows, in frame order. Arm angles are
// in degrees from hanging straight down, positive towards the facing side.
const deg = Math.PI / 180;

export const characterPoses = [
  // idle: a slow breath and a blink
  { lean: 0, bob: 0, sway: 0, front: 12, back: -12, feet: [3.5, -3.5], face: "open" },
  { lean: 0, bob: 0, sway: 1, front: 20, back: -16, feet: [3.5, -3.5], face: "open" },
  { lean: 0, bob: 1, sway: 0, front: 8, back: -8, feet: [3.5, -3.5], face: "open" },
  { lean: 0, bob: 0, sway: 0, front: 12, back: -12, feet: [3.5, -3.5], face: "blink" },
  // walk: contact, passing, contact, passing
  { lean: 2 * deg, bob: 0, sway: 0, front: -35, back: 35, feet: [7, -6], face: "open" },
  { lean: 2 * deg, bob: -1, sway: 0, front: 0, back: 0, feet: [1, -1], lift: [2, 0], face: "open" },
  { lean: 2 * deg, bob: 0, sway: 0, front: 35, back: -35, feet: [-6, 7], face: "open" },
  { lean: 2 * deg, bob: -1, sway: 0, front: 0, back: 0, feet: [-1, 1], lift: [0, 2], face: "open" },
  // melee: wind-up, rising swing, strike to the right, follow-through
  { lean: -2 * deg, bob: 1, sway: 0, front: -85, back: 30, feet: [4, -4], face: "focus", weapon: true, reach: 0.9 },
  { lean: 4 * deg, bob: 0, sway: 0, front: 122, back: -30, feet: [4, -4], face: "focus", weapon: true, reach: 0.95 },
  { lean: 10 * deg, bob: 0, sway: 1, front: 92, back: -50, feet: [7, -5], face: "shout", weapon: true, swoosh: true, reach: 0.9 },
  { lean: 0, bob: 1, sway: 0, front: 30, back: -20, feet: [5, -4], face: "focus", weapon: true, weaponAngle: 150 },
  // throw: stone held back high, then let go forwards
  { lean: -2 * deg, bob: 0, sway: 0, front: -70, back: 40, feet: [5, -5], face: "focus", hold: true, reach: 1.25 },
  { lean: 10 * deg, bob: 0, sway: 1, front: 110, back: -45, feet: [7, -5], face: "shout", reach: 1.5 },
  // hit: knocked back, then catching itself
  { lean: -7 * deg, bob: 0, sway: -1, front: 115, back: 65, feet: [7, -4], face: "hurt", lift: [2, 0] },
  { lean: -4 * deg, bob: 1, sway: 0, front: 40, back: -40, feet: [4, -4], face: "dizzy" },
];
