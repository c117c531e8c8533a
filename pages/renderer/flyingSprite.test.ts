// @vitest-environment happy-dom
import { Rectangle, Texture, TextureSource } from "pixi.js";
import { describe, expect, it } from "vitest";
import { createFlyingSprite, type FlyingSprite, type FlyingSpriteOptions } from "./flyingSprite";

const sheet = new TextureSource({ width: 64, height: 64 });
const frames = Array.from(
  { length: 4 },
  (_, index) =>
    new Texture({ source: sheet, label: `f${index}`, frame: new Rectangle(0, 0, 8, 8), orig: new Rectangle(0, 0, 330, 330) }),
);

function effect(fields: Partial<FlyingSpriteOptions> = {}) {
  const sprite = createFlyingSprite({ label: "effect:e", frames, frameMs: 75, loops: false, hiddenWhenReduced: false, changed: () => {}, ...fields });
  const shown = (): string => sprite.sprite.texture.label ?? "";
  return { sprite, shown };
}

describe("flying sprite", () => {
  it("plays a one-shot effect once and holds its last frame", () => {
    const { sprite, shown } = effect();
    sprite.sync(false, true);
    sprite.update(150);
    expect(shown()).toBe("f2");
    sprite.update(1000);
    expect([shown(), sprite.playing]).toEqual(["f3", false]);
    sprite.sync(false, true);
    expect([shown(), sprite.playing]).toEqual(["f3", false]);
  });

  it("loops a stone", () => {
    const { sprite, shown } = effect({ frameMs: 120, loops: true });
    sprite.sync(false, true);
    sprite.update(120 * 5);
    expect([shown(), sprite.playing]).toEqual(["f1", true]);
  });

  it("rests on its first frame while effects are reduced and goes on from its own place afterwards", () => {
    const { sprite, shown } = effect();
    sprite.sync(false, true);
    sprite.update(160);
    sprite.sync(true, true);
    expect([shown(), sprite.playing, sprite.sprite.visible]).toEqual(["f0", false, true]);
    sprite.update(1000);
    expect(shown()).toBe("f0");
    sprite.sync(false, true);
    expect([shown(), sprite.playing]).toEqual(["f2", true]);
  });

  it("hides dust while effects are reduced", () => {
    const { sprite } = effect({ hiddenWhenReduced: true });
    sprite.sync(true, true);
    expect(sprite.sprite.visible).toBe(false);
    sprite.sync(false, true);
    expect(sprite.sprite.visible).toBe(true);
  });

  it("stops where it stands while the page is hidden", () => {
    const { sprite, shown } = effect();
    sprite.sync(false, true);
    sprite.update(80);
    sprite.sync(false, false);
    sprite.update(1000);
    expect([shown(), sprite.playing]).toEqual(["f1", false]);
  });

  it("scales its cell to the drawn size and snaps to whole pixels", () => {
    const { sprite } = effect();
    sprite.place(10.6, 20.2, 66);
    expect([sprite.sprite.x, sprite.sprite.y, sprite.sprite.scale.y]).toEqual([11, 20, 0.2]);
  });

  it.each([
    { label: "a turned frame", change: (sprite: FlyingSprite) => sprite.update(75), marks: true },
    { label: "a move", change: (sprite: FlyingSprite) => sprite.place(12, 20, 66), marks: true },
    { label: "a bigger cell", change: (sprite: FlyingSprite) => sprite.place(10, 20, 70), marks: true },
    { label: "being hidden by reduced effects", change: (sprite: FlyingSprite) => sprite.sync(true, true), marks: true },
    { label: "time inside a frame", change: (sprite: FlyingSprite) => sprite.update(74), marks: false },
    { label: "the same place again", change: (sprite: FlyingSprite) => sprite.place(10.2, 19.8, 66), marks: false },
  ])("marks the picture changed exactly on $label", ({ change, marks }) => {
    let changed = false;
    const { sprite } = effect({ hiddenWhenReduced: true, changed: () => (changed = true) });
    sprite.sync(false, true);
    sprite.place(10, 20, 66);
    changed = false;
    change(sprite);
    expect(changed).toBe(marks);
  });

  it.each([
    { label: "just started", elapsed: 0, ms: 75 },
    { label: "part way into a frame", elapsed: 100, ms: 50 },
    { label: "finished", elapsed: 1000, ms: Infinity },
  ])("tells the time to its next frame when $label", ({ elapsed, ms }) => {
    const { sprite } = effect();
    sprite.sync(false, true);
    sprite.update(elapsed);
    expect(sprite.msToNextFrame).toBe(ms);
  });
});
