import fc from "fast-check";
import { describe, expect, it } from "vitest";
import type { Scene, SceneCharacter } from "../scene/scene";
import { characterRegions, maxRegionSide, sameRegions } from "./characterRegions";

function character(id: string, x: number, y: number, kind: SceneCharacter["motion"]["kind"] = "idle"): SceneCharacter {
  return { id, skin: "mochi", position: { x, y }, facing: { x: 1, y: 0 }, motion: { kind } };
}

function scene(characters: SceneCharacter[], width = 1000, height = 500): Scene {
  return { bounds: { width, height }, characters };
}

const own = "0f8fad5b-d9cb-469f-a165-70867728950e";
const surface = { width: 1000, height: 500 };

describe("characterRegions", () => {
  it.each([
    {
      label: "both characters locally, a 96 px cell around each centre",
      mode: "local" as const,
      characters: [character("host", 100, 250), character("guest", 300, 250)],
      expected: [
        ["host", 52, 202, 148, 298],
        ["guest", 252, 202, 348, 298],
      ],
    },
    {
      label: "only the own character online",
      mode: "guest" as const,
      characters: [character("other", 100, 250), character(own, 300, 250)],
      expected: [[own, 252, 202, 348, 298]],
    },
    {
      label: "no character while recovering",
      mode: "recovering" as const,
      characters: [character(own, 300, 250)],
      expected: [],
    },
    {
      label: "no stunned or hit character",
      mode: "local" as const,
      characters: [character("host", 100, 250, "stun"), character("guest", 300, 250, "hit")],
      expected: [],
    },
    {
      label: "a character half outside the left edge, clipped to the page",
      mode: "local" as const,
      characters: [character("host", 20, 480)],
      expected: [["host", 0, 432, 68, 500]],
    },
  ])("gives $label", ({ mode, characters, expected }) => {
    expect(characterRegions(scene(characters), surface, mode, own)).toEqual(expected);
  });

  it("caps a character drawn larger than the host accepts", () => {
    const [region] = characterRegions(scene([character("host", 160, 100)], 320, 200), { width: 1920, height: 1200 }, "local", undefined);
    expect(region).toEqual(["host", 832, 472, 1088, 728]);
  });

  it("never gives a side longer than the cap or an empty side", () => {
    fc.assert(
      fc.property(
        fc.double({ min: 24, max: 296, noNaN: true }),
        fc.double({ min: 24, max: 176, noNaN: true }),
        fc.double({ min: 320, max: 4000, noNaN: true }),
        fc.double({ min: 200, max: 3000, noNaN: true }),
        (x, y, width, height) => {
          const regions = characterRegions(scene([character("host", x, y)], 320, 200), { width, height }, "local", undefined);
          for (const [, left, top, right, bottom] of regions) {
            expect(right - left).toBeLessThanOrEqual(maxRegionSide);
            expect(bottom - top).toBeLessThanOrEqual(maxRegionSide);
            expect(right).toBeGreaterThan(left);
            expect(bottom).toBeGreaterThan(top);
            expect(left).toBeGreaterThanOrEqual(0);
            expect(right).toBeLessThanOrEqual(width);
          }
        },
      ),
      { seed: 20261214 },
    );
  });
});

describe("sameRegions", () => {
  it.each([
    { label: "equal lists", a: [["a", 1, 2, 3, 4]], b: [["a", 1, 2, 3, 4]], same: true },
    { label: "a moved edge", a: [["a", 1, 2, 3, 4]], b: [["a", 1, 2, 3, 5]], same: false },
    { label: "another id", a: [["a", 1, 2, 3, 4]], b: [["b", 1, 2, 3, 4]], same: false },
    { label: "another length", a: [["a", 1, 2, 3, 4]], b: [], same: false },
  ] as const)("tells $label", ({ a, b, same }) => {
    expect(sameRegions(a, b)).toBe(same);
  });
});
