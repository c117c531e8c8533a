// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  characterChoiceKey,
  readCharacterChoice,
  subscribeCharacterChoice,
  writeCharacterChoice,
} from "./characterChoice";

beforeEach(() => localStorage.clear());
afterEach(() => vi.unstubAllGlobals());

// A stand-in storage whose every call fails with `error`.
const failingStorage = (error: Error) =>
  new Proxy({}, { get: () => () => { throw error; } });

describe("readCharacterChoice", () => {
  it.each([
    { label: "nothing stored", stored: undefined, expected: "mochi" },
    { label: "a skin", stored: "lumi", expected: "lumi" },
    { label: "a capital letter", stored: "Mochi", expected: "mochi" },
    { label: "a leading blank", stored: " mint", expected: "mochi" },
    { label: "an unknown skin", stored: "gold", expected: "mochi" },
  ])("$label reads as $expected", ({ stored, expected }) => {
    if (stored !== undefined) localStorage.setItem(characterChoiceKey, stored);
    expect(readCharacterChoice()).toBe(expected);
    expect(localStorage.getItem(characterChoiceKey)).toBe(stored ?? null);
  });

  it("reads a storage that throws as mochi", () => {
    vi.stubGlobal("localStorage", failingStorage(new DOMException("denied", "SecurityError")));
    expect(readCharacterChoice()).toBe("mochi");
  });
});

describe("writeCharacterChoice", () => {
  it("stores a skin exactly as spelled", () => {
    writeCharacterChoice("berry");
    expect(localStorage.getItem(characterChoiceKey)).toBe("berry");
  });

  it.each([{ value: "gold" }, { value: "Mint" }, { value: undefined }, { value: 3 }])(
    "refuses $value and leaves the stored skin",
    ({ value }) => {
      localStorage.setItem(characterChoiceKey, "coral");
      expect(() => writeCharacterChoice(value)).toThrow();
      expect(localStorage.getItem(characterChoiceKey)).toBe("coral");
    },
  );

  it("passes a full storage on to the caller", () => {
    const full = new DOMException("full", "QuotaExceededError");
    vi.stubGlobal("localStorage", failingStorage(full));
    expect(() => writeCharacterChoice("mint")).toThrow(full);
  });
});

describe("subscribeCharacterChoice", () => {
  const storageEvent = (key: string | null, storageArea: Storage = localStorage) =>
    new StorageEvent("storage", { key, storageArea });

  it("reports the current skin once before it returns", () => {
    const seen: string[] = [];
    const stop = subscribeCharacterChoice((skin) => seen.push(skin));
    expect(seen).toEqual(["mochi"]);
    stop();
  });

  it.each([
    { label: "a write of the key", stored: "sunny", key: characterChoiceKey, area: "local", expected: ["sunny"] },
    { label: "a cleared storage", stored: undefined, key: null, area: "local", expected: ["mochi"] },
    { label: "another key", stored: "sunny", key: "pebblewick.other", area: "local", expected: [] },
    { label: "the session storage", stored: "sunny", key: characterChoiceKey, area: "session", expected: [] },
  ])("after $label calls back with $expected", ({ stored, key, area, expected }) => {
    localStorage.setItem(characterChoiceKey, "rusty");
    const seen: string[] = [];
    const stop = subscribeCharacterChoice((skin) => seen.push(skin));
    seen.length = 0;
    if (stored === undefined) localStorage.clear();
    else localStorage.setItem(characterChoiceKey, stored);
    window.dispatchEvent(storageEvent(key, area === "local" ? localStorage : sessionStorage));
    expect(seen).toEqual(expected);
    stop();
  });

  it("hears nothing once ended", () => {
    const onSkin = vi.fn();
    subscribeCharacterChoice(onSkin)();
    localStorage.setItem(characterChoiceKey, "byte");
    window.dispatchEvent(storageEvent(characterChoiceKey));
    expect(onSkin).toHaveBeenCalledTimes(1);
  });
});
