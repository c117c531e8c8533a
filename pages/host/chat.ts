import { z } from "zod";
import { invoke, listen, listenParsed } from "./bridge";
import { isInsideHost, type Unsubscribe } from "./hostGlobal";

export const CHAT_REQUEST_EVENT = "chat-request";
export const CHAT_DRAFT_EVENT = "chat-draft";
export const CHAT_OPENED_EVENT = "chat-opened";

// The longest chat line in UTF-16 code units, what a page's `length` and `maxlength` count.
export const CHAT_LINE_UNITS = 50;

const chatLineSchema = z.string().max(CHAT_LINE_UNITS);
const chatDraftSchema = z.tuple([chatLineSchema, chatLineSchema]);

export type ChatPoint = { readonly x: number; readonly y: number };
export type ChatWorldSize = { readonly width: number; readonly height: number };

export function onChatRequest(handler: () => void): Promise<Unsubscribe> {
  return listen(CHAT_REQUEST_EVENT, () => handler());
}

export function onChatDraft(handler: (current: string, previous: string) => void): Promise<Unsubscribe> {
  return listenParsed(CHAT_DRAFT_EVENT, chatDraftSchema, ([current, previous]) => handler(current, previous));
}

// The point goes to the host as fractions of the world, which it maps onto the monitor.
export async function openChatEditor(point: ChatPoint, size: ChatWorldSize): Promise<void> {
  if (!isInsideHost()) return;
  await invoke("chat_open", { x: point.x / size.width, y: point.y / size.height });
}

export function updateChatDraft(current: string, previous: string): Promise<unknown> {
  return invoke("chat_update", { current, previous });
}

export function closeChatEditor(): Promise<unknown> {
  return invoke("chat_close");
}

export function onChatOpened(handler: () => void): Promise<Unsubscribe> {
  return listen(CHAT_OPENED_EVENT, () => handler());
}
