import { describe, expect, it, vi } from "vitest";
import { onFocusChanged, readFocusMode, setFocusMode } from "./focusMode";
import { useFakeHost } from "./testing/useFakeHost";

const installFakeHost = useFakeHost();

describe("focus mode outside the host", () => {
  it("reads false, sets nothing and subscribes nothing", async () => {
    await expect(readFocusMode()).resolves.toBe(false);
    await expect(setFocusMode(true)).resolves.toBeUndefined();
    const unsubscribe = await onFocusChanged(vi.fn());
    await expect(unsubscribe()).resolves.toBeUndefined();
  });
});

describe("focus mode inside the host", () => {
  it.each([true, false])("reads the host's bool %s", async (value) => {
    const fake = installFakeHost();
    fake.answer("focus_read", () => value);
    await expect(readFocusMode()).resolves.toBe(value);
  });

  it.each([null, "true", 1, {}])("refuses the answer %j", async (value) => {
    const fake = installFakeHost();
    fake.answer("focus_read", () => value);
    await expect(readFocusMode()).rejects.toThrow("집중 모드 상태를 확인하지 못했습니다.");
  });

  it("sends the wanted value and passes a refusal on as its code", async () => {
    const fake = installFakeHost();
    fake.answer("focus_set", () => null);
    await setFocusMode(true);
    expect(fake.calls()).toEqual([{ command: "focus_set", args: { focused: true } }]);
    fake.refuse("focus_set", "FOCUS_CHANGE_FAILED");
    await expect(setFocusMode(false)).rejects.toBe("FOCUS_CHANGE_FAILED");
  });

  it("hands on bool payloads only and stops after unsubscribing", async () => {
    const fake = installFakeHost();
    const handler = vi.fn();
    const unsubscribe = await onFocusChanged(handler);
    for (const payload of [true, "false", null, 0, false]) fake.emit("focus-changed", payload);
    expect(handler.mock.calls).toEqual([[true], [false]]);
    await unsubscribe();
    fake.emit("focus-changed", true);
    expect(handler).toHaveBeenCalledTimes(2);
    expect(fake.listenerCount("focus-changed")).toBe(0);
  });
});
