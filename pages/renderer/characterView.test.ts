// @vitest-environment happy-dom
import { Graphics, Rectangle, Sprite, Texture, TextureSource } from "pixi.js";
import { describe, expect, it } from "vitest";
import type { CharacterMotion, SceneCharacter } from "../scene/scene";
import { createCharacterView, type CharacterFrames } from "./characterView";

const sheet = new TextureSource({ width: 64, height: 64 });

function frame(label: string, cell: number, anchorY: number): Texture {
  return new Texture({
    source: sheet,
    label,
    frame: new Rectangle(0, 0, 8, 8),
    orig: new Rectangle(0, 0, cell, cell),
    defaultAnchor: { x: 0.5, y: anchorY },
  });
}

function animation(name: string, count: number): Texture[] {
  return Array.from({ length: count }, (_, index) => frame(`${name}-${index}`, 344, 336 / 344));
}

const frames: CharacterFrames = {
  idle: animation("idle", 4),
  walk: animation("walk", 4),
  melee: animation("melee", 4),
  throw: animation("throw", 2),
  hit: animation("hit", 2),
};
const stunFrames = Array.from({ length: 4 }, (_, index) => frame(`stun-${index}`, 330, 0.5));

function character(motion: CharacterMotion, fields: Partial<SceneCharacter> = {}): SceneCharacter {
  return { id: "host", hp: 50, skin: "mochi", position: { x: 0, y: 0 }, facing: { x: 1, y: 0 }, motion, ...fields };
}

function parts(view: ReturnType<typeof createCharacterView>) {
  const body = view.container.getChildByLabel("body") as Sprite;
  const stars = view.container.getChildByLabel("stun") as Sprite;
  const bar = view.container.getChildByLabel("hp") as Graphics;
  return { body, stars, bar };
}

// Each drawn shape as [shape, x, y, width, height, corner radius, colour].
function barShapes(bar: Graphics): (string | number)[][] {
  return bar.context.instructions.flatMap((instruction) => {
    if (!("path" in instruction.data)) return [];
    const { style, path } = instruction.data;
    return path.instructions
      .filter((step) => step.action === "rect" || step.action === "roundRect")
      .map((step) => {
        const [x, y, width, height, radius] = step.data as number[];
        const geometry = [x, y, width, height, step.action === "roundRect" ? radius : 0];
        return [step.action, ...geometry.map((value) => Math.round((value ?? Number.NaN) * 1000) / 1000), style.color];
      });
  });
}

function shown(view: ReturnType<typeof createCharacterView>): string {
  return parts(view).body.texture.label ?? "";
}

function tick(view: ReturnType<typeof createCharacterView>, ms: number): void {
  view.update({ deltaMS: ms });
}

describe("createCharacterView", () => {
  it("labels its group by id and takes no pointer input", () => {
    const view = createCharacterView(frames, stunFrames, () => {});
    view.apply(character({ kind: "idle" }), false, true);
    expect(view.container.label).toBe("character:host");
    expect(view.container.eventMode).toBe("none");
  });

  it.each([
    { kind: "idle" as const, frame: "idle-0", stars: false },
    { kind: "walk" as const, frame: "walk-0", stars: false },
    { kind: "melee" as const, frame: "melee-2", stars: false },
    { kind: "throw" as const, frame: "throw-1", stars: false },
    { kind: "hit" as const, frame: "hit-1", stars: false },
    { kind: "stun" as const, frame: "hit-1", stars: true },
  ])("with reduced effects $kind holds $frame and nothing advances", ({ kind, frame: expected, stars }) => {
    const view = createCharacterView(frames, stunFrames, () => {});
    view.apply(character({ kind, actionId: `${kind}:1` }), true, true);
    tick(view, 1000);
    expect(shown(view)).toBe(expected);
    expect(parts(view).stars.visible).toBe(stars);
    expect(parts(view).stars.texture.label).toBe("stun-0");
    expect(view.playing).toBe(false);
  });

  it.each([
    { kind: "idle" as const, frameMs: 220, part: "body" as const, first: "idle-0", second: "idle-1" },
    { kind: "walk" as const, frameMs: 120, part: "body" as const, first: "walk-0", second: "walk-1" },
    { kind: "melee" as const, frameMs: 100, part: "body" as const, first: "melee-0", second: "melee-1" },
    { kind: "throw" as const, frameMs: 150, part: "body" as const, first: "throw-0", second: "throw-1" },
    { kind: "hit" as const, frameMs: 220, part: "body" as const, first: "hit-0", second: "hit-1" },
    { kind: "stun" as const, frameMs: 120, part: "stars" as const, first: "stun-0", second: "stun-1" },
  ])("shows each frame of $kind ($part) for $frameMs ms", ({ kind, frameMs, part, first, second }) => {
    const view = createCharacterView(frames, stunFrames, () => {});
    view.apply(character({ kind, actionId: `${kind}:1` }), false, true);
    const showing = () => parts(view)[part].texture.label;
    tick(view, frameMs - 1);
    expect(showing()).toBe(first);
    tick(view, 1);
    expect(showing()).toBe(second);
  });

  it("loops a walk by elapsed time", () => {
    const view = createCharacterView(frames, stunFrames, () => {});
    view.apply(character({ kind: "walk" }), false, true);
    expect(view.playing).toBe(true);
    tick(view, 119);
    expect(shown(view)).toBe("walk-0");
    tick(view, 1);
    expect(shown(view)).toBe("walk-1");
    tick(view, 360);
    expect(shown(view)).toBe("walk-0");
  });

  it("stops on a hidden page and plays on from the same frame when shown", () => {
    const view = createCharacterView(frames, stunFrames, () => {});
    view.apply(character({ kind: "walk" }), false, true);
    tick(view, 130);
    view.syncMotion(false, false);
    expect(view.playing).toBe(false);
    tick(view, 1000);
    expect(shown(view)).toBe("walk-1");
    view.syncMotion(false, true);
    tick(view, 110);
    expect(shown(view)).toBe("walk-2");
  });

  it("plays a one-shot once, holds its last frame and stays still after later syncs", () => {
    const view = createCharacterView(frames, stunFrames, () => {});
    view.apply(character({ kind: "melee", actionId: "host:1" }), false, true);
    tick(view, 250);
    expect(shown(view)).toBe("melee-2");
    tick(view, 100);
    expect(shown(view)).toBe("melee-3");
    expect(view.playing).toBe(false);
    view.syncMotion(false, true);
    expect(view.playing).toBe(false);
    view.apply(character({ kind: "melee", actionId: "host:1" }), false, true);
    expect(shown(view)).toBe("melee-3");
    expect(view.playing).toBe(false);
  });

  it("restarts from the first frame on a new action id of the same kind", () => {
    const view = createCharacterView(frames, stunFrames, () => {});
    view.apply(character({ kind: "melee", actionId: "host:1" }), false, true);
    tick(view, 500);
    view.apply(character({ kind: "melee", actionId: "host:13" }), false, true);
    expect(shown(view)).toBe("melee-0");
    expect(view.playing).toBe(true);
  });

  it("holds the last hit frame in a stun while the stars loop", () => {
    const view = createCharacterView(frames, stunFrames, () => {});
    view.apply(character({ kind: "stun" }), false, true);
    expect(shown(view)).toBe("hit-1");
    expect(parts(view).stars.visible).toBe(true);
    tick(view, 250);
    expect(shown(view)).toBe("hit-1");
    expect(parts(view).stars.texture.label).toBe("stun-2");
    expect(view.playing).toBe(true);
    view.apply(character({ kind: "idle" }), false, true);
    expect(parts(view).stars.visible).toBe(false);
  });

  it("keeps looking left when a character turns to face straight down", () => {
    const view = createCharacterView(frames, stunFrames, () => {});
    view.apply(character({ kind: "walk" }, { facing: { x: -1, y: 0 } }), false, true);
    view.layout(100, 100, 86);
    view.apply(character({ kind: "walk" }, { facing: { x: 0, y: 1 } }), false, true);
    view.layout(100, 100, 86);
    expect(parts(view).body.scale.x).toBeCloseTo(-0.25);
    view.apply(character({ kind: "walk" }, { facing: { x: 0.7, y: 0.7 } }), false, true);
    view.layout(100, 100, 86);
    expect(parts(view).body.scale.x).toBeCloseTo(0.25);
  });

  it("lays the cell centre on the given point and the stars above the head", () => {
    const view = createCharacterView(frames, stunFrames, () => {});
    view.apply(character({ kind: "stun" }), false, true);
    view.layout(100.6, 49.4, 86);
    const { body, stars } = parts(view);
    expect([view.container.x, view.container.y]).toEqual([101, 49]);
    expect(body.scale.y).toBeCloseTo(0.25);
    expect(body.anchor.y).toBeCloseTo(336 / 344);
    expect(body.y).toBeCloseTo(86 * (336 / 344 - 0.5));
    expect(stars.y).toBeCloseTo(-0.65 * 86);
    expect(stars.scale.y).toBeCloseTo((0.55 * 86) / 330);
  });

  it.each([
    {
      label: "full in a 100 px cell",
      size: 100,
      hp: 50,
      shapes: [
        ["roundRect", -32.5, 42, 65, 6, 3, 0x171923],
        ["rect", -31.5, 43, 63, 4, 0, 0x8dde8c],
      ],
    },
    {
      label: "half full",
      size: 100,
      hp: 25,
      shapes: [
        ["roundRect", -32.5, 42, 65, 6, 3, 0x171923],
        ["rect", -31.5, 43, 31.5, 4, 0, 0x8dde8c],
      ],
    },
    {
      label: "no thinner than 4 px in a 40 px cell",
      size: 40,
      hp: 50,
      shapes: [
        ["roundRect", -13, 16.8, 26, 4, 2, 0x171923],
        ["rect", -12, 17.8, 24, 2, 0, 0x8dde8c],
      ],
    },
    { label: "only its dark ground when knocked out", size: 100, hp: 0, shapes: [["roundRect", -32.5, 42, 65, 6, 3, 0x171923]] },
    { label: "nothing without hit points", size: 100, hp: undefined, shapes: [] },
  ])("draws the hit-point bar: $label", ({ size, hp, shapes }) => {
    const view = createCharacterView(frames, stunFrames, () => {});
    const shape = character({ kind: "idle" }, hp === undefined ? {} : { hp });
    if (hp === undefined) delete shape.hp;
    view.apply(shape, false, true);
    view.layout(0, 0, size);
    expect(barShapes(parts(view).bar)).toEqual(shapes);
  });

  it("destroys its display objects but not the shared frames", () => {
    const view = createCharacterView(frames, stunFrames, () => {});
    view.apply(character({ kind: "idle" }), false, true);
    const { body } = parts(view);
    view.destroy();
    expect(body.destroyed).toBe(true);
    expect(frames.idle[0]?.destroyed).toBe(false);
  });

  type View = ReturnType<typeof createCharacterView>;

  it.each([
    { label: "a turned frame", change: (view: View) => tick(view, 220), marks: true },
    { label: "a move", change: (view: View) => view.layout(130, 100, 86), marks: true },
    { label: "a bigger cell", change: (view: View) => view.layout(100, 100, 90), marks: true },
    { label: "a switched motion", change: (view: View) => view.apply(character({ kind: "walk" }), false, true), marks: true },
    { label: "a turn", change: (view: View) => view.apply(character({ kind: "idle" }, { facing: { x: -1, y: 0 } }), false, true), marks: true },
    {
      // The finished hit already shows the frame a stun holds: only the stars are new.
      label: "a stun's stars after a finished hit",
      start: { kind: "hit" as const },
      settleMs: 1000,
      change: (view: View) => view.apply(character({ kind: "stun" }), false, true),
      marks: true,
    },
    {
      label: "a lower hit-point bar",
      change: (view: View) => {
        view.apply(character({ kind: "idle" }, { hp: 20 }), false, true);
        view.layout(100, 100, 86);
      },
      marks: true,
    },
    { label: "time inside a frame", change: (view: View) => tick(view, 219), marks: false },
    { label: "the same place again", change: (view: View) => view.layout(100.2, 99.8, 86), marks: false },
    {
      label: "the same character again",
      change: (view: View) => {
        view.apply(character({ kind: "idle" }), false, true);
        view.layout(100, 100, 86);
      },
      marks: false,
    },
  ])("marks the picture changed exactly on $label", ({ start = { kind: "idle" }, settleMs = 0, change, marks }) => {
    let changed = false;
    const view = createCharacterView(frames, stunFrames, () => {
      changed = true;
    });
    view.apply(character(start), false, true);
    view.layout(100, 100, 86);
    tick(view, settleMs);
    changed = false;
    change(view);
    expect(changed).toBe(marks);
  });

  it.each([
    { label: "an idle frame just shown", motion: { kind: "idle" as const }, reduced: false, elapsed: 0, ms: 220 },
    { label: "an idle frame part shown", motion: { kind: "idle" as const }, reduced: false, elapsed: 300, ms: 140 },
    { label: "a walk", motion: { kind: "walk" as const }, reduced: false, elapsed: 50, ms: 70 },
    { label: "a stun's stars while the body holds", motion: { kind: "stun" as const }, reduced: false, elapsed: 0, ms: 120 },
    { label: "a finished one-shot", motion: { kind: "throw" as const }, reduced: false, elapsed: 1000, ms: Infinity },
    { label: "reduced effects", motion: { kind: "idle" as const }, reduced: true, elapsed: 0, ms: Infinity },
  ])("tells the time to the next frame of $label", ({ motion, reduced, elapsed, ms }) => {
    const view = createCharacterView(frames, stunFrames, () => {});
    view.apply(character(motion), reduced, true);
    tick(view, elapsed);
    expect(view.msToNextFrame).toBe(ms);
  });
});
