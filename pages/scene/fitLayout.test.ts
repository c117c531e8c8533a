import { describe, expect, it } from "vitest";
import { fitLayout } from "./fitLayout";

describe("fitLayout", () => {
  it.each([
    { label: "wide world on a taller surface", world: [1920, 1080], surface: [960, 600], expected: { scale: 0.5, left: 0, top: 30, size: 48 } },
    { label: "same size", world: [320, 200], surface: [320, 200], expected: { scale: 1, left: 0, top: 0, size: 96 } },
    { label: "tall surface is bound by height", world: [400, 200], surface: [1000, 400], expected: { scale: 2, left: 100, top: 0, size: 192 } },
    { label: "small world cell by height", world: [400, 60], surface: [400, 60], expected: { scale: 1, left: 0, top: 0, size: 60 } },
  ])("$label", ({ world, surface, expected }) => {
    const [width = 0, height = 0] = world;
    const [surfaceWidth = 0, surfaceHeight = 0] = surface;
    expect(fitLayout({ width, height }, surfaceWidth, surfaceHeight)).toEqual(expected);
  });
});
