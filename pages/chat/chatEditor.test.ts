import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CLOSE_AFTER_MS, createChatEditor, cutChatLine, FADE_AFTER_MS } from "./chatEditor";

function editorRig() {
  const publish = vi.fn<(current: string, previous: string) => void>();
  const close = vi.fn<() => void>();
  const fade = vi.fn<(on: boolean) => void>();
  const editor = createChatEditor({ publish, close, fade });
  return { editor, publish, close, fade };
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("createChatEditor", () => {
  it("publishes every composition step, then rolls the line over on Enter", () => {
    const { editor, publish } = editorRig();
    editor.open();
    expect(publish).not.toHaveBeenCalled();
    editor.composition(true);
    for (const step of ["ㅇ", "아", "안", "안ㄴ", "안녀", "안녕"]) editor.input(step);
    expect(editor.key("Enter", true)).toBe(false);
    editor.composition(false);
    editor.input("안녕");
    expect(editor.key("Enter")).toBe(true);
    expect(editor.key("Enter")).toBe(true);
    expect(publish.mock.calls).toEqual([
      ["ㅇ", ""],
      ["아", ""],
      ["안", ""],
      ["안ㄴ", ""],
      ["안녀", ""],
      ["안녕", ""],
      ["안녕", ""],
      ["", "안녕"],
      ["", "안녕"],
    ]);
  });

  it.each([
    { name: "during a composition", composing: true, composingNow: false },
    { name: "when the key itself feeds a composition", composing: false, composingNow: true },
  ])("leaves Enter and Escape to the input method $name", ({ composing, composingNow }) => {
    const { editor, publish, close } = editorRig();
    editor.open();
    editor.input("가");
    editor.composition(composing);
    expect(editor.key("Enter", composingNow)).toBe(false);
    expect(editor.key("Escape", composingNow)).toBe(false);
    expect(publish.mock.calls).toEqual([["가", ""]]);
    expect(close).not.toHaveBeenCalled();
  });

  it.each([
    { name: "60 ASCII characters", text: "a".repeat(60), kept: "a".repeat(50) },
    { name: "an emoji across the limit", text: `${"a".repeat(49)}😀b`, kept: "a".repeat(49) },
    { name: "an emoji just inside the limit", text: `${"a".repeat(48)}😀b`, kept: `${"a".repeat(48)}😀` },
    { name: "50 Hangul syllables", text: "한".repeat(51), kept: "한".repeat(50) },
  ])("keeps at most 50 UTF-16 units of $name", ({ text, kept }) => {
    const { editor, publish } = editorRig();
    editor.open();
    editor.input(text);
    expect(publish).toHaveBeenLastCalledWith(kept, "");
    expect(cutChatLine(text)).toBe(kept);
  });

  it("ignores input and keys while closed", () => {
    const { editor, publish, close } = editorRig();
    editor.input("x");
    expect(editor.key("Enter")).toBe(false);
    expect(editor.key("Escape")).toBe(false);
    editor.close();
    expect(publish).not.toHaveBeenCalled();
    expect(close).not.toHaveBeenCalled();
  });

  it("fades after 5 s and closes after 8 s without typing, publishing the empty pair once", () => {
    const { editor, publish, close, fade } = editorRig();
    editor.open();
    editor.input("hi");
    vi.advanceTimersByTime(FADE_AFTER_MS - 1);
    expect(fade).toHaveBeenLastCalledWith(false);
    vi.advanceTimersByTime(1);
    expect(fade).toHaveBeenLastCalledWith(true);
    vi.advanceTimersByTime(CLOSE_AFTER_MS - FADE_AFTER_MS);
    expect(publish).toHaveBeenLastCalledWith("", "");
    expect(close).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(CLOSE_AFTER_MS * 2);
    expect(close).toHaveBeenCalledTimes(1);
  });

  it("restarts both timers on typing and on Enter, not on other keys or composition", () => {
    const { editor, close, fade } = editorRig();
    editor.open();
    vi.advanceTimersByTime(4000);
    editor.input("a");
    vi.advanceTimersByTime(4000);
    expect(fade).not.toHaveBeenCalledWith(true);
    editor.key("Enter");
    vi.advanceTimersByTime(4000);
    editor.key("a");
    editor.composition(true);
    editor.composition(false);
    expect(fade).not.toHaveBeenCalledWith(true);
    vi.advanceTimersByTime(1000);
    expect(fade).toHaveBeenLastCalledWith(true);
    vi.advanceTimersByTime(CLOSE_AFTER_MS - FADE_AFTER_MS - 1);
    expect(close).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(close).toHaveBeenCalledTimes(1);
  });

  it("closes once on Escape followed by blur, and stops its timers", () => {
    const { editor, publish, close } = editorRig();
    editor.open();
    editor.input("bye");
    expect(editor.key("Escape")).toBe(true);
    editor.close();
    vi.advanceTimersByTime(CLOSE_AFTER_MS);
    expect(publish.mock.calls).toEqual([
      ["bye", ""],
      ["", ""],
    ]);
    expect(close).toHaveBeenCalledTimes(1);
  });

  it("starts each chat empty after a reopen", () => {
    const { editor, publish } = editorRig();
    editor.open();
    editor.input("first");
    editor.key("Enter");
    editor.close();
    editor.open();
    editor.input("x");
    expect(publish).toHaveBeenLastCalledWith("x", "");
  });
});
