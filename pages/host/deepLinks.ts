import { z } from "zod";
import { listenParsed, readOr, unsubscribeNothing } from "./bridge";
import { isInsideHost, type Unsubscribe } from "./hostGlobal";

export const DEEP_LINK_EVENT = "deep-link://new-url";
export const INVALID_DEEP_LINKS_MESSAGE = "시작 링크를 확인하지 못했습니다.";

const urlListSchema = z.array(z.string());

// The links the program was started with, or null when there were none.
export async function getCurrentDeepLinks(): Promise<string[] | null> {
  const answer = await readOr("plugin:deep-link|get_current", null);
  if (answer === null) return null;
  const parsed = urlListSchema.safeParse(answer);
  if (!parsed.success) throw new Error(INVALID_DEEP_LINKS_MESSAGE);
  return parsed.data;
}

export function onDeepLinkUrls(handler: (urls: string[]) => void): Promise<Unsubscribe> {
  return listenParsed(DEEP_LINK_EVENT, urlListSchema, handler);
}


// Every link opened from outside, once: the start-up links and each later one. A later link's
// event may come before the start-up answer; the event then carries that link itself or a newer
// one, so the start-up answer is dropped.
export async function subscribeDeepLinks(onUrl: (url: string) => void): Promise<Unsubscribe> {
  if (!isInsideHost()) return unsubscribeNothing;
  let eventCame = false;
  const unsubscribe = await onDeepLinkUrls((urls) => {
    eventCame = true;
    for (const url of urls) onUrl(url);
  });
  let startLinks: string[] | null;
  try {
    startLinks = await getCurrentDeepLinks();
  } catch (failure: unknown) {
    await unsubscribe();
    throw failure;
  }
  if (!eventCame) {
    for (const url of startLinks ?? []) onUrl(url);
  }
  return unsubscribe;
}
