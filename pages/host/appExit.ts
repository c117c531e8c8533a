import { z } from "zod";
import { invoke, listenParsed } from "./bridge";
import { isInsideHost, type Unsubscribe } from "./hostGlobal";

export const APP_CLOSING_EVENT = "app-closing";
export const APP_CONFIRM_EXIT_EVENT = "app-confirm-exit";

// Both events carry no payload; the host sends JSON null.
const noPayload = z.null();

export function onAppClosing(handler: () => void): Promise<Unsubscribe> {
  return listenParsed(APP_CLOSING_EVENT, noPayload, () => handler());
}

export function onAppConfirmExit(handler: () => void): Promise<Unsubscribe> {
  return listenParsed(APP_CONFIRM_EXIT_EVENT, noPayload, () => handler());
}

// With guests in the player's room an unconfirmed request only brings the confirm event back.
// A refusal rejects with the host's code text unchanged.
export async function requestAppExit(confirmed: boolean): Promise<void> {
  await invoke("app_request_exit", { confirmed });
}

export async function exitApp(): Promise<void> {
  if (!isInsideHost()) return;
  await invoke("app_exit");
}
