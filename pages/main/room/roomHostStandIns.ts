import type { Unsubscribe } from "../../host/hostGlobal";

// The host's invite and deep-link operations are not built yet. Until they are, these stand in
// for them with their start values: no link is published and no deep link ever arrives.
const unsubscribeNothing: Unsubscribe = () => Promise.resolve();

export const publishInviteStandIn: (link: string | null) => Promise<void> = () => Promise.resolve();

export const subscribeDeepLinksStandIn: (onUrl: (url: string) => void) => Promise<Unsubscribe> = () =>
  Promise.resolve(unsubscribeNothing);
