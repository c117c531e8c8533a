import { describe, expect, it, vi } from "vitest";
import type { FakeHost } from "./fakeHost";
import { EFFECTS_CHANGED_EVENT, subscribeReducedEffects } from "./reducedEffects";
import { reportRendererFailure } from "./rendererFailure";
import { useFakeHost } from "./testing/useFakeHost";

const installFakeHost = useFakeHost();

const settle = () => new Promise((done) => setTimeout(done, 0));

describe("subscribeReducedEffects", () => {
  it("answers false at once outside the host", () => {
    const onValue = vi.fn();
    const onError = vi.fn();
    subscribeReducedEffects(onValue, onError);
    expect(onValue).toHaveBeenCalledWith(false);
    expect(onError).not.toHaveBeenCalled();
  });

  it.each([
    { label: "overlay", target: "overlay" as const, command: "overlay_reduced_effects" },
    { label: "preview", target: "preview" as const, command: "preview_reduced_effects" },
  ])("asks the $label command after listening, then follows the event", async ({ target, command }) => {
    const fake = installFakeHost();
    fake.answer(command, () => true);
    const values: boolean[] = [];
    subscribeReducedEffects((value) => values.push(value), vi.fn(), target);
    await settle();
    expect(fake.calls().map((call) => call.command)).toEqual([command]);
    fake.emit(EFFECTS_CHANGED_EVENT, false);
    expect(values).toEqual([true, false]);
  });

  it("lets an event heard before the answer win over it", async () => {
    const fake = installFakeHost();
    fake.answer("overlay_reduced_effects", () => true);
    fake.hold();
    const values: boolean[] = [];
    subscribeReducedEffects((value) => values.push(value), vi.fn());
    await settle();
    fake.emit(EFFECTS_CHANGED_EVENT, false);
    fake.release();
    await settle();
    expect(values).toEqual([false]);
  });

  it.each([
    { label: "a malformed event", arrange: (fake: FakeHost) => fake.answer("overlay_reduced_effects", () => true), event: "yes" as unknown, error: "Invalid effects preference" },
    { label: "an answer that is no boolean", arrange: (fake: FakeHost) => fake.answer("overlay_reduced_effects", () => 1), event: undefined, error: "Invalid effects preference" },
  ])("reports $label", async ({ arrange, event, error }) => {
    const fake = installFakeHost();
    arrange(fake);
    const onError = vi.fn();
    subscribeReducedEffects(vi.fn(), onError);
    await settle();
    if (event !== undefined) fake.emit(EFFECTS_CHANGED_EVENT, event);
    expect(onError).toHaveBeenCalledWith(new Error(error));
  });

  it("reports a refused command with its code", async () => {
    const fake = installFakeHost();
    fake.refuse("preview_reduced_effects", "MAIN_ONLY");
    const onError = vi.fn();
    subscribeReducedEffects(vi.fn(), onError, "preview");
    await settle();
    expect(onError).toHaveBeenCalledWith("MAIN_ONLY");
  });

  it("hears nothing and removes its listener once ended", async () => {
    const fake = installFakeHost();
    fake.answer("overlay_reduced_effects", () => true);
    fake.hold();
    const onValue = vi.fn();
    const end = subscribeReducedEffects(onValue, vi.fn());
    await settle();
    end();
    fake.release();
    await settle();
    fake.emit(EFFECTS_CHANGED_EVENT, true);
    expect(onValue).not.toHaveBeenCalled();
    expect(fake.listenerCount(EFFECTS_CHANGED_EVENT)).toBe(0);
  });
});

describe("reportRendererFailure", () => {
  it("does nothing and succeeds outside the host", async () => {
    await expect(reportRendererFailure()).resolves.toBeUndefined();
  });

  it("invokes the host and fails with its code", async () => {
    const fake = installFakeHost();
    fake.refuse("overlay_renderer_failed", "OVERLAY_HIDE_FAILED");
    await expect(reportRendererFailure()).rejects.toBe("OVERLAY_HIDE_FAILED");
    expect(fake.calls()).toEqual([{ command: "overlay_renderer_failed", args: {} }]);
  });
});
