import { z } from "zod";
import { invoke, listenParsed, readOr } from "./bridge";
import { isInsideHost, type Unsubscribe } from "./hostGlobal";

export const FOCUS_CHANGED_EVENT = "focus-changed";
export const INVALID_FOCUS_MESSAGE = "집중 모드 상태를 확인하지 못했습니다.";

export async function readFocusMode(): Promise<boolean> {
  const answer = await readOr("focus_read", false);
  if (typeof answer !== "boolean") {
    throw new Error(INVALID_FOCUS_MESSAGE);
  }
  return answer;
}

// A refusal rejects with the host's code text unchanged.
export async function setFocusMode(focused: boolean): Promise<void> {
  if (!isInsideHost()) return;
  await invoke("focus_set", { focused });
}

export function onFocusChanged(handler: (focused: boolean) => void): Promise<Unsubscribe> {
  return listenParsed(FOCUS_CHANGED_EVENT, z.boolean(), handler);
}
