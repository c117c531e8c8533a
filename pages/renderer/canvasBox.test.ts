import { describe, expect, it } from "vitest";
import { canvasBoxFor, createCanvasBoxKeeper, type Box } from "./canvasBox";

const surface = { width: 1280, height: 800 };
const rule = { margin: 16, grid: 64 };

describe("canvas box for what is drawn", () => {
  it.each([
    { label: "nothing drawn", drawn: undefined, box: { x: 0, y: 0, width: 1, height: 1 } },
    { label: "bounds of no area", drawn: { x: 300, y: 300, width: 0, height: 40 }, box: { x: 0, y: 0, width: 1, height: 1 } },
    {
      label: "bounds inside one cell, margin kept inside it",
      drawn: { x: 80, y: 80, width: 30, height: 30 },
      box: { x: 64, y: 64, width: 64, height: 64 },
    },
    {
      label: "the margin crossing a grid line",
      drawn: { x: 70, y: 120, width: 50, height: 10 },
      box: { x: 0, y: 64, width: 192, height: 128 },
    },
    {
      label: "bounds past the top left corner",
      drawn: { x: -40, y: -10, width: 100, height: 60 },
      box: { x: 0, y: 0, width: 128, height: 128 },
    },
    {
      label: "bounds past the bottom right corner, clamped to a surface off the grid",
      drawn: { x: 1200, y: 760, width: 200, height: 100 },
      box: { x: 1152, y: 704, width: 128, height: 96 },
    },
    {
      label: "bounds wholly off the surface",
      drawn: { x: 1400, y: -300, width: 50, height: 50 },
      box: { x: 1279, y: 0, width: 1, height: 1 },
    },
    {
      label: "bounds bigger than the surface",
      drawn: { x: -100, y: -100, width: 2000, height: 2000 },
      box: { x: 0, y: 0, width: 1280, height: 800 },
    },
  ])("$label", ({ drawn, box }) => {
    expect(canvasBoxFor(drawn, surface, rule)).toEqual(box);
  });
});

describe("canvas box keeper", () => {
  const small: Box = { x: 64, y: 64, width: 128, height: 128 };
  const right: Box = { x: 640, y: 64, width: 128, height: 128 };
  const inside: Box = { x: 64, y: 64, width: 64, height: 64 };

  it("takes the first box, grows at once to hold a box outside it and counts the rest as unneeded from then", () => {
    const keeper = createCanvasBoxKeeper(2000);
    expect(keeper.next(small, 0)).toEqual(small);
    expect(keeper.msToShrink(0)).toBeUndefined();
    expect(keeper.next(right, 10)).toEqual({ x: 64, y: 64, width: 704, height: 128 });
    expect(keeper.msToShrink(10)).toBe(2000);
    expect(keeper.next(right, 2009)).toEqual({ x: 64, y: 64, width: 704, height: 128 });
    expect(keeper.next(right, 2010)).toEqual(right);
  });

  it("shrinks only after the smaller box has been wanted for the whole delay", () => {
    const keeper = createCanvasBoxKeeper(2000);
    keeper.next(small, 0);
    expect(keeper.next(inside, 100)).toEqual(small);
    expect(keeper.msToShrink(600)).toBe(1500);
    expect(keeper.next(inside, 2099)).toEqual(small);
    expect(keeper.next(inside, 2100)).toEqual(inside);
    expect(keeper.msToShrink(2100)).toBeUndefined();
  });

  it("starts the shrink delay anew when the whole box is wanted again", () => {
    const keeper = createCanvasBoxKeeper(2000);
    keeper.next(small, 0);
    keeper.next(inside, 100);
    keeper.next(small, 1000);
    expect(keeper.next(inside, 2100)).toEqual(small);
    expect(keeper.next(inside, 4099)).toEqual(small);
    expect(keeper.next(inside, 4100)).toEqual(inside);
  });
});
