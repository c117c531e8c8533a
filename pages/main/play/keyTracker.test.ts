import { describe, expect, it } from "vitest";
import { createKeyTracker } from "./keyTracker";

describe("createKeyTracker", () => {
  it("cancels opposite keys and follows releases", () => {
    const tracker = createKeyTracker();
    tracker.press("ArrowRight", false);
    expect(tracker.movement()).toEqual({ x: 1, y: 0 });
    tracker.press("ArrowLeft", false);
    expect(tracker.movement()).toEqual({ x: 0, y: 0 });
    expect(tracker.release("ArrowRight")).toBe(true);
    expect(tracker.movement()).toEqual({ x: -1, y: 0 });
    expect(tracker.release("ArrowRight")).toBe(false);
    tracker.press("ArrowUp", false);
    tracker.press("ArrowDown", false);
    tracker.release("ArrowUp");
    expect(tracker.movement()).toEqual({ x: -1, y: 1 });
  });

  it.each([
    { label: "a new movement key", code: "ArrowUp", repeat: false, modifier: false, result: { handled: true, changed: true } },
    { label: "the melee key", code: "KeyZ", repeat: false, modifier: false, result: { handled: true, changed: true, action: "melee" } },
    { label: "the stone key", code: "KeyX", repeat: false, modifier: false, result: { handled: true, changed: true, action: "stone" } },
    { label: "a repeat", code: "KeyZ", repeat: true, modifier: false, result: { handled: true, changed: false } },
    { label: "a key with a modifier", code: "KeyZ", repeat: false, modifier: true, result: { handled: false, changed: false } },
    { label: "an unbound key", code: "KeyQ", repeat: false, modifier: false, result: { handled: false, changed: false } },
  ])("answers $label", ({ code, repeat, modifier, result }) => {
    expect(createKeyTracker().press(code, repeat, modifier)).toEqual(result);
  });

  it("handles a held key again without a change", () => {
    const tracker = createKeyTracker();
    tracker.press("KeyZ", false);
    expect(tracker.press("KeyZ", false)).toEqual({ handled: true, changed: false });
  });

  it("forgets held keys on clear and on new bindings, which then count", () => {
    const tracker = createKeyTracker();
    tracker.press("ArrowRight", false);
    tracker.clear();
    expect(tracker.movement()).toEqual({ x: 0, y: 0 });
    tracker.press("ArrowRight", false);
    tracker.setKeys({ up: "KeyW", left: "KeyA", down: "KeyS", right: "KeyD", melee: "KeyJ", stone: "KeyK" });
    expect(tracker.movement()).toEqual({ x: 0, y: 0 });
    expect(tracker.press("ArrowRight", false).handled).toBe(false);
    expect(tracker.press("KeyJ", false).action).toBe("melee");
    tracker.press("KeyD", false);
    expect(tracker.movement()).toEqual({ x: 1, y: 0 });
  });
});
