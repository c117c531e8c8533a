import { z } from "zod";
import { invoke, listen } from "./bridge";
import type { Unsubscribe } from "./hostGlobal";

// Every list, loop and wire form of the bindings follows this order.
export const controlActions = ["up", "left", "down", "right", "melee", "stone"] as const;

export type ControlAction = (typeof controlActions)[number];

// Key codes are KeyboardEvent.code names, the same names the host uses.
export type ControlKeys = Readonly<Record<ControlAction, string>>;

export type ControlBindings = { readonly keys: ControlKeys; readonly toggle: string };

export const defaultControlBindings: ControlBindings = Object.freeze({
  keys: Object.freeze({
    up: "ArrowUp",
    left: "ArrowLeft",
    down: "ArrowDown",
    right: "ArrowRight",
    melee: "KeyZ",
    stone: "KeyX",
  }),
  toggle: "Ctrl+Shift+KeyG",
});

export const shortcutStatuses = ["loading", "registered", "unavailable"] as const;

export type ShortcutStatus = (typeof shortcutStatuses)[number];

export type ControlsSnapshot = { readonly controls: ControlBindings; readonly shortcut: ShortcutStatus };

export const CONTROLS_CHANGED_EVENT = "local-controls-changed";
export const INVALID_CONTROLS_MESSAGE = "Invalid controls";

const bindingText = z.string().min(1).max(32);
const snapshotWire = z.tuple([
  z.tuple([bindingText, bindingText, bindingText, bindingText, bindingText, bindingText, bindingText]),
  z.enum(shortcutStatuses),
]);

// The wire form is [[up, left, down, right, melee, stone, toggle], status].
export function parseControlsSnapshot(value: unknown): ControlsSnapshot {
  const parsed = snapshotWire.safeParse(value);
  if (!parsed.success) {
    throw new Error(INVALID_CONTROLS_MESSAGE);
  }
  const [[up, left, down, right, melee, stone, toggle], shortcut] = parsed.data;
  return { controls: { keys: { up, left, down, right, melee, stone }, toggle }, shortcut };
}

export async function readControls(): Promise<ControlsSnapshot> {
  return parseControlsSnapshot(await invoke("local_controls"));
}

// A refusal rejects with the host's code text unchanged.
export async function saveControls(bindings: ControlBindings): Promise<void> {
  await invoke("local_set_controls", {
    keys: controlActions.map((action) => bindings.keys[action]),
    toggle: bindings.toggle,
  });
}

export function onControlsChanged(
  onSnapshot: (snapshot: ControlsSnapshot) => void,
  onError: (error: unknown) => void,
): Promise<Unsubscribe> {
  return listen(CONTROLS_CHANGED_EVENT, (payload) => {
    let snapshot: ControlsSnapshot;
    try {
      snapshot = parseControlsSnapshot(payload);
    } catch (error: unknown) {
      onError(error);
      return;
    }
    onSnapshot(snapshot);
  });
}
