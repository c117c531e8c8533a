import type { Bounds, Vec2 } from "../../game/records";
import type { Unsubscribe } from "../../host/hostGlobal";

// The host's invite, deep-link and chat operations are not built yet. Until they are, these
// stand in for them with their start values: no link is published, no deep link and no chat
// event ever arrives, and the chat editor cannot open.
const unsubscribeNothing: Unsubscribe = () => Promise.resolve();

export const publishInviteStandIn: (link: string | null) => Promise<void> = () => Promise.resolve();

export const subscribeDeepLinksStandIn: (onUrl: (url: string) => void) => Promise<Unsubscribe> = () =>
  Promise.resolve(unsubscribeNothing);

export const onChatRequestStandIn: (handler: () => void) => Promise<Unsubscribe> = () =>
  Promise.resolve(unsubscribeNothing);

export const onChatDraftStandIn: (handler: (current: string, previous: string) => void) => Promise<Unsubscribe> = () =>
  Promise.resolve(unsubscribeNothing);

export const openChatEditorStandIn: (position: Vec2, bounds: Bounds) => Promise<void> = () =>
  Promise.reject(new Error("채팅 입력창은 아직 없어요."));
