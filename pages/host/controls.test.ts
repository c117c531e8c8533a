import { describe, expect, it, vi } from "vitest";
import { HostRequiredError } from "./bridge";
import {
  defaultControlBindings,
  onControlsChanged,
  parseControlsSnapshot,
  readControls,
  saveControls,
  type ControlBindings,
} from "./controls";
import { useFakeHost } from "./testing/useFakeHost";

const installFakeHost = useFakeHost();

const defaultWire = ["ArrowUp", "ArrowLeft", "ArrowDown", "ArrowRight", "KeyZ", "KeyX", "Ctrl+Shift+KeyG"];
const wasd: ControlBindings = {
  keys: { up: "KeyW", left: "KeyA", down: "KeyS", right: "KeyD", melee: "KeyJ", stone: "KeyK" },
  toggle: "Alt+Shift+F5",
};

describe("parseControlsSnapshot", () => {
  it("assigns the texts to the actions in order", () => {
    expect(parseControlsSnapshot([["KeyW", "KeyA", "KeyS", "KeyD", "KeyJ", "KeyK", "Alt+Shift+F5"], "unavailable"])).toEqual({
      controls: wasd,
      shortcut: "unavailable",
    });
    expect(parseControlsSnapshot([defaultWire, "loading"]).controls).toEqual(defaultControlBindings);
  });

  it.each([
    { label: "six texts", value: [defaultWire.slice(0, 6), "registered"] },
    { label: "eight texts", value: [[...defaultWire, "KeyQ"], "registered"] },
    { label: "an empty text", value: [["", ...defaultWire.slice(1)], "registered"] },
    { label: "a 33-character text", value: [["K".repeat(33), ...defaultWire.slice(1)], "registered"] },
    { label: "a number among the texts", value: [[1, ...defaultWire.slice(1)], "registered"] },
    { label: "the status ready", value: [defaultWire, "ready"] },
    { label: "a third element", value: [defaultWire, "registered", 1] },
    { label: "an object", value: { controls: defaultWire, shortcut: "registered" } },
  ])("refuses $label", ({ value }) => {
    expect(() => parseControlsSnapshot(value)).toThrow("Invalid controls");
  });

  it("takes a 32-character text", () => {
    const long = "K".repeat(32);
    expect(parseControlsSnapshot([[long, ...defaultWire.slice(1)], "registered"]).controls.keys.up).toBe(long);
  });
});

describe("outside the host", () => {
  it("reading and saving fail with the host-required error; following subscribes nothing", async () => {
    await expect(readControls()).rejects.toBeInstanceOf(HostRequiredError);
    await expect(saveControls(wasd)).rejects.toBeInstanceOf(HostRequiredError);
    const unsubscribe = await onControlsChanged(vi.fn(), vi.fn());
    await expect(unsubscribe()).resolves.toBeUndefined();
  });
});

describe("inside the host", () => {
  it("reads the snapshot and refuses one that does not parse", async () => {
    const fake = installFakeHost();
    fake.answer("local_controls", () => [defaultWire, "registered"]);
    await expect(readControls()).resolves.toEqual({ controls: defaultControlBindings, shortcut: "registered" });
    fake.answer("local_controls", () => [defaultWire, "ready"]);
    await expect(readControls()).rejects.toThrow("Invalid controls");
  });

  it("saves the six keys in action order and the toggle, and rejects with the host's code", async () => {
    const fake = installFakeHost();
    fake.answer("local_set_controls", () => null);
    await saveControls(wasd);
    expect(fake.calls()).toEqual([
      { command: "local_set_controls", args: { keys: ["KeyW", "KeyA", "KeyS", "KeyD", "KeyJ", "KeyK"], toggle: "Alt+Shift+F5" } },
    ]);
    fake.refuse("local_set_controls", "SHORTCUT_IN_USE");
    await expect(saveControls(wasd)).rejects.toBe("SHORTCUT_IN_USE");
  });

  it("hands parsed snapshots to the first callback and bad payloads to the second", async () => {
    const fake = installFakeHost();
    const onSnapshot = vi.fn();
    const onError = vi.fn();
    const unsubscribe = await onControlsChanged(onSnapshot, onError);
    fake.emit("local-controls-changed", [defaultWire, "registered"]);
    fake.emit("local-controls-changed", [defaultWire.slice(0, 6), "registered"]);
    expect(onSnapshot.mock.calls).toEqual([[{ controls: defaultControlBindings, shortcut: "registered" }]]);
    expect(onError).toHaveBeenCalledExactlyOnceWith(new Error("Invalid controls"));
    await unsubscribe();
    expect(fake.listenerCount("local-controls-changed")).toBe(0);
  });
});
