import { describe, expect, it } from "vitest";
import { defaultScene } from "./defaultScene";

describe("defaultScene", () => {
  it.each([
    { label: "full HD", width: 1920, height: 1080, host: { x: 888, y: 540 }, guest: { x: 1032, y: 540 } },
    { label: "smallest arena", width: 320, height: 200, host: { x: 88, y: 100 }, guest: { x: 232, y: 100 } },
    { label: "narrower than a cell pair", width: 120, height: 80, host: { x: 30, y: 40 }, guest: { x: 90, y: 40 } },
    { label: "flat strip", width: 800, height: 40, host: { x: 370, y: 20 }, guest: { x: 430, y: 20 } },
  ])("$label ($width × $height)", ({ width, height, host, guest }) => {
    const scene = defaultScene(width, height);
    expect(scene.bounds).toEqual({ width, height });
    expect(scene.characters).toEqual([
      { id: "host", hp: 50, skin: "mochi", position: host, facing: { x: 1, y: 0 }, motion: { kind: "idle" } },
      { id: "guest", hp: 50, skin: "mint", position: guest, facing: { x: -1, y: 0 }, motion: { kind: "idle" } },
    ]);
    expect(scene).not.toHaveProperty("projectiles");
    expect(scene).not.toHaveProperty("effects");
  });
});
