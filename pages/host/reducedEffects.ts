import { invoke, listen } from "./bridge";
import { isInsideHost, type Unsubscribe } from "./hostGlobal";

export const EFFECTS_CHANGED_EVENT = "overlay-effects-changed";
export const INVALID_EFFECTS_MESSAGE = "Invalid effects preference";

export type ReducedEffectsTarget = "overlay" | "preview";

// Follows the host's reduced-effects preference. The listener goes up before the question, so
// no change can fall between the answer and the first event; an event heard before the answer
// is newer than it and wins.
export function subscribeReducedEffects(
  onValue: (reduced: boolean) => void,
  onError: (error: unknown) => void,
  target: ReducedEffectsTarget = "overlay",
): () => void {
  if (!isInsideHost()) {
    onValue(false);
    return () => {};
  }
  let ended = false;
  let heard = false;
  let unlisten: Unsubscribe | undefined;

  const start = async (): Promise<void> => {
    const unsubscribe = await listen(EFFECTS_CHANGED_EVENT, (payload) => {
      if (ended) return;
      if (typeof payload === "boolean") {
        heard = true;
        onValue(payload);
      } else {
        onError(new Error(INVALID_EFFECTS_MESSAGE));
      }
    });
    if (ended) {
      void unsubscribe();
      return;
    }
    unlisten = unsubscribe;
    const answer = await invoke(target === "overlay" ? "overlay_reduced_effects" : "preview_reduced_effects");
    if (typeof answer !== "boolean") {
      throw new Error(INVALID_EFFECTS_MESSAGE);
    }
    if (!ended && !heard) {
      onValue(answer);
    }
  };
  start().catch((failure: unknown) => {
    if (!ended) onError(failure);
  });

  return () => {
    ended = true;
    if (unlisten !== undefined) void unlisten();
  };
}
