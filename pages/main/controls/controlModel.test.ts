import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { controlActions, defaultControlBindings, type ControlBindings } from "../../host/controls";
import { controlActionLabels, withParticle } from "./controlLabels";
import {
  isActionKey,
  isModifierCode,
  isToggleShortcut,
  keyDisplay,
  sameBindings,
  shortcutDisplay,
  shortcutFromKeyEvent,
} from "./controlKeys";
import { controlsErrorText } from "./controlsErrorText";
import { validateControlBindings } from "./validateControlBindings";

type AcceptanceTable = {
  bindings: { name: string; keys: string[]; toggle: string; hostCode: string | null; pageMessage: string | null }[];
  shortcuts: { text: string; accepted: boolean }[];
};

// The same table runs through the host's checks, so the two sides refuse the same sets.
const acceptance = JSON.parse(
  readFileSync(new URL("../../../tests/fixtures/controls-acceptance.json", import.meta.url), "utf8"),
) as AcceptanceTable;

function bindingsOf(keys: readonly string[], toggle: string): ControlBindings {
  const [up, left, down, right, melee, stone] = keys;
  if (stone === undefined || up === undefined || left === undefined || down === undefined || right === undefined || melee === undefined) {
    throw new Error("a row needs six keys");
  }
  return { keys: { up, left, down, right, melee, stone }, toggle };
}

describe("validateControlBindings", () => {
  it.each(acceptance.bindings)("$name", ({ keys, toggle, pageMessage }) => {
    expect(validateControlBindings(bindingsOf(keys, toggle)) ?? null).toBe(pageMessage);
  });
});

describe("isToggleShortcut", () => {
  it.each(acceptance.shortcuts)("$text accepted: $accepted", ({ text, accepted }) => {
    expect(isToggleShortcut(text)).toBe(accepted);
  });
});

describe("key patterns", () => {
  it("takes exactly the host's 51 action keys", () => {
    const letters = [..."ABCDEFGHIJKLMNOPQRSTUVWXYZ"].map((letter) => `Key${letter}`);
    const digits = [..."0123456789"].flatMap((digit) => [`Digit${digit}`, `Numpad${digit}`]);
    const named = ["ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Space"];
    expect([...letters, ...digits, ...named].filter(isActionKey)).toHaveLength(51);
    for (const other of ["", "Key", "KeyAA", "Keya", "Digit10", "NumpadAdd", "ArrowUP", "Escape", "F1", "Slash"]) {
      expect(isActionKey(other), other).toBe(false);
    }
  });

  it.each([
    { code: "ControlLeft", modifier: true },
    { code: "ShiftRight", modifier: true },
    { code: "Alt", modifier: true },
    { code: "MetaLeft", modifier: true },
    { code: "OSRight", modifier: true },
    { code: "ControlMiddle", modifier: false },
    { code: "KeyG", modifier: false },
    { code: "CapsLock", modifier: false },
  ])("$code is a modifier: $modifier", ({ code, modifier }) => {
    expect(isModifierCode(code)).toBe(modifier);
  });
});

describe("displays", () => {
  it.each([
    ["KeyZ", "Z"],
    ["Digit5", "5"],
    ["Numpad3", "Num 3"],
    ["Space", "Space"],
    ["ArrowUp", "↑"],
    ["ArrowDown", "↓"],
    ["ArrowLeft", "←"],
    ["ArrowRight", "→"],
    ["Slash", "Slash"],
  ])("%s shows %s", (code, shown) => {
    expect(keyDisplay(code)).toBe(shown);
  });

  it("shows a shortcut part by part", () => {
    expect(shortcutDisplay("Ctrl+Shift+KeyG")).toBe("Ctrl+Shift+G");
    expect(shortcutDisplay("Alt+Shift+Digit0")).toBe("Alt+Shift+0");
  });

  it.each([
    { event: { ctrlKey: true, altKey: false, shiftKey: true, metaKey: false, code: "KeyG" }, text: "Ctrl+Shift+KeyG" },
    { event: { ctrlKey: true, altKey: true, shiftKey: true, metaKey: false, code: "F5" }, text: "Ctrl+Alt+Shift+F5" },
    { event: { ctrlKey: true, altKey: false, shiftKey: false, metaKey: true, code: "KeyG" }, text: "Ctrl+KeyG" },
    { event: { ctrlKey: false, altKey: false, shiftKey: false, metaKey: false, code: "KeyG" }, text: "KeyG" },
  ])("records $text", ({ event, text }) => {
    expect(shortcutFromKeyEvent(event)).toBe(text);
  });
});

describe("withParticle", () => {
  it.each([
    ["위로 이동", "위로 이동과"],
    ["근접 공격", "근접 공격과"],
    ["돌 던지기", "돌 던지기와"],
    ["Space", "Space와"],
    ["", "와"],
  ])("%s becomes %s", (label, joined) => {
    expect(withParticle(label)).toBe(joined);
  });

  it("gives every action label but the last the closing particle", () => {
    expect(controlActions.map((action) => withParticle(controlActionLabels[action]).at(-1))).toEqual([
      "과",
      "과",
      "과",
      "과",
      "과",
      "와",
    ]);
  });
});

describe("sameBindings", () => {
  it("compares the toggle and every key", () => {
    const copy = { keys: { ...defaultControlBindings.keys }, toggle: defaultControlBindings.toggle };
    expect(sameBindings(copy, defaultControlBindings)).toBe(true);
    expect(sameBindings({ ...copy, toggle: "Ctrl+Alt+KeyG" }, defaultControlBindings)).toBe(false);
    for (const action of controlActions) {
      expect(sameBindings({ ...copy, keys: { ...copy.keys, [action]: "KeyQ" } }, defaultControlBindings)).toBe(false);
    }
  });
});

describe("controlsErrorText", () => {
  const invalid = "쓸 수 없는 키가 있어요. 다른 키를 골라 주세요.";
  const saveFailed = "조작키를 저장하지 못했어요. 잠시 후 다시 저장해 주세요.";
  it.each([
    ["SHORTCUT_IN_USE", "다른 앱이 이미 쓰는 단축키예요. 다른 조합을 골라 주세요."],
    ["DUPLICATE_KEY", "같은 키를 두 동작에 쓸 수 없어요."],
    ["INVALID_KEY", invalid],
    ["INVALID_SHORTCUT", invalid],
    ["INVALID_CONTROLS", invalid],
    ["PLAYING", "플레이 중에는 조작키를 바꿀 수 없어요. Esc로 작업 모드에 돌아온 뒤 저장해 주세요."],
    ["CONTROLS_LOADING", "조작키 설정을 아직 불러오는 중이에요. 잠시 후 다시 저장해 주세요."],
    ["SAVE_FAILED", saveFailed],
    ["CONTROLS_UNAVAILABLE", saveFailed],
    ["toString", saveFailed],
    ["", saveFailed],
  ])("%s", (code, message) => {
    expect(controlsErrorText(code)).toBe(message);
  });
});
