import type { ChatLine } from "../game";
import type { ChatBubble } from "./scene";

export type ChatAge = {
  revision: number;
  since: number;
};

export const chatShownMs = 8000;
export const chatFadedMs = 5000;

// `updatedAt` is the server's revision mark, not a time on this page's clock:
// a line ages from when this page first saw its revision.
export function nextChatAges(ages: ReadonlyMap<string, ChatAge>, chats: readonly ChatLine[], now: number): Map<string, ChatAge> {
  const next = new Map<string, ChatAge>();
  for (const line of chats) {
    if (next.has(line.playerId)) continue;
    const age = ages.get(line.playerId);
    next.set(line.playerId, age !== undefined && age.revision === line.updatedAt ? age : { revision: line.updatedAt, since: now });
  }
  return next;
}

export function chatBubble(line: ChatLine | undefined, age: ChatAge | undefined, now: number): ChatBubble | undefined {
  const shownMs = age === undefined ? chatShownMs : now - age.since;
  if (line === undefined || shownMs >= chatShownMs) return undefined;
  return { current: line.current, previous: line.previous, opacity: shownMs >= chatFadedMs ? 0.5 : 1 };
}
