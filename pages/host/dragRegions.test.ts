import { describe, expect, it, vi } from "vitest";
import { onCharacterDrag, onCharacterPlace, placeOwnCharacter, sendDragRegions } from "./dragRegions";
import { useFakeHost } from "./testing/useFakeHost";

const installFakeHost = useFakeHost();

describe("outside the host", () => {
  it("sends and places nothing and subscribes nothing", async () => {
    await expect(sendDragRegions([["host", 0, 0, 10, 10]])).resolves.toBeUndefined();
    await expect(placeOwnCharacter("p", { x: 1, y: 2 })).resolves.toBeUndefined();
    const unsubscribeDrag = await onCharacterDrag(() => undefined);
    const unsubscribePlace = await onCharacterPlace(() => undefined);
    await expect(unsubscribeDrag()).resolves.toBeUndefined();
    await expect(unsubscribePlace()).resolves.toBeUndefined();
  });
});

describe("commands", () => {
  it("sends the regions and the placement as the host's arguments", async () => {
    const fake = installFakeHost();
    fake.answer("overlay_drag_regions", () => null);
    fake.answer("overlay_place", () => null);

    await sendDragRegions([["host", 1, 2, 3, 4]]);
    await placeOwnCharacter("p1", { x: 10.5, y: 20 });

    expect(fake.calls()).toEqual([
      { command: "overlay_drag_regions", args: { regions: [["host", 1, 2, 3, 4]] } },
      { command: "overlay_place", args: { playerId: "p1", x: 10.5, y: 20 } },
    ]);
  });

  it.each([
    { label: "regions", command: "overlay_drag_regions", code: "DRAG_UNAVAILABLE", run: () => sendDragRegions([]) },
    { label: "placement", command: "overlay_place", code: "WORK_ONLY", run: () => placeOwnCharacter("p", { x: 0, y: 0 }) },
  ])("rejects $label with the ErrorCode", async ({ command, code, run }) => {
    const fake = installFakeHost();
    fake.refuse(command, code);
    await expect(run()).rejects.toBe(code);
  });
});

describe("onCharacterDrag", () => {
  it.each([
    { label: "start", payload: ["host", 0, 0, "start"], expected: { id: "host", dx: 0, dy: 0, phase: "start" } },
    { label: "move", payload: ["guest", -12.5, 40, "move"], expected: { id: "guest", dx: -12.5, dy: 40, phase: "move" } },
    { label: "end", payload: ["host", 3, 4, "end"], expected: { id: "host", dx: 3, dy: 4, phase: "end" } },
  ])("delivers a $label", async ({ payload, expected }) => {
    const fake = installFakeHost();
    const handler = vi.fn();
    await onCharacterDrag(handler);
    fake.emit("character-drag", payload);
    expect(handler).toHaveBeenCalledWith(expected);
  });

  it.each([
    { label: "three elements", payload: ["host", 1, 2] },
    { label: "five elements", payload: ["host", 1, 2, "move", 0] },
    { label: "an unknown phase", payload: ["host", 1, 2, "drop"] },
    { label: "a numeric id", payload: [1, 1, 2, "move"] },
    { label: "a text offset", payload: ["host", "1", 2, "move"] },
    { label: "a non-finite offset", payload: ["host", Number.POSITIVE_INFINITY, 2, "move"] },
    { label: "NaN", payload: ["host", 1, Number.NaN, "move"] },
    { label: "an object", payload: { id: "host", dx: 1, dy: 2, phase: "move" } },
  ])("ignores $label", async ({ payload }) => {
    const fake = installFakeHost();
    const handler = vi.fn();
    await onCharacterDrag(handler);
    fake.emit("character-drag", payload);
    expect(handler).not.toHaveBeenCalled();
  });

  it("stops delivering once unsubscribed", async () => {
    const fake = installFakeHost();
    const handler = vi.fn();
    const unsubscribe = await onCharacterDrag(handler);
    await unsubscribe();
    fake.emit("character-drag", ["host", 0, 0, "start"]);
    expect(handler).not.toHaveBeenCalled();
    expect(fake.listenerCount("character-drag")).toBe(0);
  });
});

describe("onCharacterPlace", () => {
  it.each([
    { label: "a pair of numbers", payload: [300, 12.25], expected: [{ x: 300, y: 12.25 }] },
    { label: "one number", payload: [300], expected: undefined },
    { label: "three numbers", payload: [1, 2, 3], expected: undefined },
    { label: "a text", payload: ["1", 2], expected: undefined },
    { label: "an infinity", payload: [Number.NEGATIVE_INFINITY, 2], expected: undefined },
  ])("handles $label", async ({ payload, expected }) => {
    const fake = installFakeHost();
    const handler = vi.fn();
    await onCharacterPlace(handler);
    fake.emit("character-place", payload);
    expect(handler.mock.calls[0]).toEqual(expected);
  });
});
