import { CHAT_LINE_UNITS } from "../host/chat";

export const FADE_AFTER_MS = 5000;
export const CLOSE_AFTER_MS = 8000;

export type ChatEditorCallbacks = {
  readonly publish: (current: string, previous: string) => void;
  readonly close: () => void;
  readonly fade: (on: boolean) => void;
};

export type ChatEditor = {
  readonly open: () => void;
  readonly input: (text: string) => void;
  readonly composition: (composing: boolean) => void;
  readonly key: (key: string, composingNow?: boolean) => boolean;
  readonly close: () => void;
};

// The first 50 UTF-16 units, without a high surrogate left alone at the cut: half an emoji is
// not a character the host would accept.
export function cutChatLine(text: string): string {
  const cut = text.slice(0, CHAT_LINE_UNITS);
  const last = cut.charCodeAt(cut.length - 1);
  return last >= 0xd800 && last <= 0xdbff ? cut.slice(0, -1) : cut;
}

// The editor's state, timers and key rules; it touches no document.
export function createChatEditor(callbacks: ChatEditorCallbacks): ChatEditor {
  let current = "";
  let previous = "";
  let composing = false;
  let open = false;
  let fadeTimer: ReturnType<typeof setTimeout> | undefined;
  let closeTimer: ReturnType<typeof setTimeout> | undefined;

  const clearTimers = () => {
    clearTimeout(fadeTimer);
    clearTimeout(closeTimer);
    fadeTimer = undefined;
    closeTimer = undefined;
  };

  const close = () => {
    if (!open) return;
    open = false;
    clearTimers();
    current = "";
    previous = "";
    callbacks.publish("", "");
    callbacks.close();
  };

  const restartTimers = () => {
    clearTimers();
    callbacks.fade(false);
    fadeTimer = setTimeout(() => callbacks.fade(true), FADE_AFTER_MS);
    closeTimer = setTimeout(close, CLOSE_AFTER_MS);
  };

  return {
    open() {
      open = true;
      composing = false;
      current = "";
      previous = "";
      restartTimers();
    },
    input(text) {
      if (!open) return;
      current = cutChatLine(text);
      callbacks.publish(current, previous);
      restartTimers();
    },
    composition(value) {
      composing = value;
    },
    key(key, composingNow = false) {
      if (!open || composing || composingNow) return false;
      if (key === "Escape") {
        close();
        return true;
      }
      if (key === "Enter") {
        if (current !== "") previous = current;
        current = "";
        callbacks.publish(current, previous);
        restartTimers();
        return true;
      }
      return false;
    },
    close,
  };
}
