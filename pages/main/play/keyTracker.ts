import type { ActionKind, Movement } from "../../game";
import { defaultControlBindings, type ControlKeys } from "../../host/controls";

export type KeyPress = { readonly handled: boolean; readonly changed: boolean; readonly action?: ActionKind };

export type KeyTracker = {
  readonly press: (code: string, repeat: boolean, modifier?: boolean) => KeyPress;
  readonly release: (code: string) => boolean;
  readonly clear: () => void;
  readonly setKeys: (keys: ControlKeys) => void;
  readonly movement: () => Movement;
};

const untouched: KeyPress = { handled: false, changed: false };
const alreadyHeld: KeyPress = { handled: true, changed: false };

// Which bound keys are down, as far as the tracker has been told, and the movement they make.
export function createKeyTracker(initialKeys: ControlKeys = defaultControlBindings.keys): KeyTracker {
  let keys = initialKeys;
  const held = new Set<string>();

  const isBound = (code: string): boolean => Object.values(keys).includes(code);
  const axis = (positive: string, negative: string): -1 | 0 | 1 => {
    const value = (held.has(positive) ? 1 : 0) - (held.has(negative) ? 1 : 0);
    return value as -1 | 0 | 1;
  };

  return {
    press(code, repeat, modifier = false) {
      if (modifier || !isBound(code)) return untouched;
      if (repeat || held.has(code)) return alreadyHeld;
      held.add(code);
      if (code === keys.melee) return { handled: true, changed: true, action: "melee" };
      if (code === keys.stone) return { handled: true, changed: true, action: "stone" };
      return { handled: true, changed: true };
    },
    release: (code) => held.delete(code),
    clear: () => held.clear(),
    setKeys(next) {
      keys = next;
      held.clear();
    },
    movement: () => ({ x: axis(keys.right, keys.left), y: axis(keys.down, keys.up) }),
  };
}
