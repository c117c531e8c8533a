import { describe, expect, it } from "vitest";
import { cycleSkin } from "./cycleSkin";

describe("cycleSkin", () => {
  it.each([
    { skin: "berry", delta: 1, expected: "mochi" },
    { skin: "mochi", delta: -1, expected: "berry" },
    { skin: "lumi", delta: 1, expected: "rusty" },
    { skin: "gold", delta: 1, expected: "mochi" },
    { skin: "gold", delta: -1, expected: "byte" },
    { skin: "mint", delta: 8, expected: "mint" },
    { skin: "mochi", delta: -9, expected: "mochi" },
    { skin: "sunny", delta: -9, expected: "mint" },
  ])("$skin by $delta gives $expected", ({ skin, delta, expected }) => {
    expect(cycleSkin(skin, delta)).toBe(expected);
  });
});
