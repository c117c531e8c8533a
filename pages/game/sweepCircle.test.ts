import { describe, expect, it } from "vitest";
import { sweepCircle } from "./sweepCircle";

describe("sweepCircle", () => {
  it.each([
    { label: "a start inside the circle", a: { x: 1, y: 0 }, b: { x: 10, y: 0 }, c: { x: 0, y: 0 }, r: 2, t: 0 },
    { label: "a start on the boundary", a: { x: 2, y: 0 }, b: { x: 10, y: 0 }, c: { x: 0, y: 0 }, r: 2, t: 0 },
    { label: "a path reaching the circle halfway", a: { x: 0, y: 0 }, b: { x: 10, y: 0 }, c: { x: 7, y: 0 }, r: 2, t: 0.5 },
    { label: "a path ending on the boundary", a: { x: 0, y: 0 }, b: { x: 5, y: 0 }, c: { x: 7, y: 0 }, r: 2, t: 1 },
    { label: "a path grazing the circle", a: { x: 0, y: 2 }, b: { x: 10, y: 2 }, c: { x: 5, y: 0 }, r: 2, t: 0.5 },
    { label: "a path passing beside it", a: { x: 0, y: 3 }, b: { x: 10, y: 3 }, c: { x: 5, y: 0 }, r: 2, t: undefined },
    { label: "a path ending short of it", a: { x: 0, y: 0 }, b: { x: 4, y: 0 }, c: { x: 7, y: 0 }, r: 2, t: undefined },
    { label: "a path moving away from it", a: { x: 0, y: 0 }, b: { x: -10, y: 0 }, c: { x: 7, y: 0 }, r: 2, t: undefined },
    { label: "a point that does not move", a: { x: 0, y: 0 }, b: { x: 0, y: 0 }, c: { x: 7, y: 0 }, r: 2, t: undefined },
  ])("answers $label", ({ a, b, c, r, t }) => {
    expect(sweepCircle(a, b, c, r)).toBe(t);
  });
});
