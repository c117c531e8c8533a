import { controlActions, type ControlBindings } from "../../host/controls";

const actionKeyPattern = /^(?:Key[A-Z]|Digit[0-9]|Numpad[0-9]|ArrowUp|ArrowDown|ArrowLeft|ArrowRight|Space)$/;
const togglePattern = /^(Ctrl\+)?(Alt\+)?(Shift\+)?(?:Key[A-Z]|Digit[0-9]|F(?:[1-9]|1[0-2]))$/;
const modifierPattern = /^(?:Control|Shift|Alt|Meta|OS)(?:Left|Right)?$/;

const arrowDisplays: Readonly<Record<string, string>> = {
  ArrowUp: "↑",
  ArrowDown: "↓",
  ArrowLeft: "←",
  ArrowRight: "→",
};

// The host accepts exactly these 51 names for the six action keys.
export function isActionKey(code: string): boolean {
  return actionKeyPattern.test(code);
}

// The host's grammar: at least two modifiers, one of them Ctrl or Alt, in the order Ctrl, Alt, Shift.
// Each word appears at most once, so any two of them already include Ctrl or Alt.
export function isToggleShortcut(text: string): boolean {
  const match = togglePattern.exec(text);
  if (match === null) return false;
  const [, ctrl, alt, shift] = match;
  return [ctrl, alt, shift].filter((part) => part !== undefined).length >= 2;
}

export function isModifierCode(code: string): boolean {
  return modifierPattern.test(code);
}

export function keyDisplay(code: string): string {
  const arrow = arrowDisplays[code];
  if (arrow !== undefined) return arrow;
  if (code.startsWith("Key")) return code.slice("Key".length);
  if (code.startsWith("Digit")) return code.slice("Digit".length);
  if (code.startsWith("Numpad")) return `Num ${code.slice("Numpad".length)}`;
  return code;
}

export function shortcutDisplay(toggle: string): string {
  return toggle.split("+").map(keyDisplay).join("+");
}

export type ShortcutKeyEvent = {
  readonly ctrlKey: boolean;
  readonly altKey: boolean;
  readonly shiftKey: boolean;
  readonly code: string;
};

// Meta is left out: the host's hotkey cannot carry it, so the validation refuses what is left.
export function shortcutFromKeyEvent(event: ShortcutKeyEvent): string {
  const parts = [event.ctrlKey && "Ctrl", event.altKey && "Alt", event.shiftKey && "Shift", event.code];
  return parts.filter((part) => part !== false).join("+");
}

export function sameBindings(a: ControlBindings, b: ControlBindings): boolean {
  return a.toggle === b.toggle && controlActions.every((action) => a.keys[action] === b.keys[action]);
}
