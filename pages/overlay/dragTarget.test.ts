import { describe, expect, it } from "vitest";
import { dragTarget } from "./dragTarget";

describe("dragTarget", () => {
  it.each([
    { label: "an offset at scale 2 moves half as many world units", dx: 100, dy: -40, scale: 2, bounds: [800, 400], expected: { x: 450, y: 180 } },
    { label: "never closer than the radius to the left and top", dx: -10_000, dy: -10_000, scale: 1, bounds: [800, 400], expected: { x: 24, y: 24 } },
    { label: "never closer than the radius to the right and bottom", dx: 10_000, dy: 10_000, scale: 1, bounds: [800, 400], expected: { x: 776, y: 376 } },
    { label: "the centre of an arena narrower than two radii", dx: 300, dy: 0, scale: 1, bounds: [40, 400], expected: { x: 20, y: 200 } },
    { label: "the centre of an arena lower than two radii", dx: 0, dy: -300, scale: 1, bounds: [800, 30], expected: { x: 400, y: 15 } },
  ])("keeps $label", ({ dx, dy, scale, bounds, expected }) => {
    const [width = 0, height = 0] = bounds;
    const anchor = { id: "host", position: { x: 400, y: 200 }, scale };
    expect(dragTarget(anchor, dx, dy, { width, height }, 24)).toEqual(expected);
  });
});
