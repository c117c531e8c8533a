import { subscribeReducedEffects, type ReducedEffectsTarget } from "./reducedEffects";
import { reportRendererFailure } from "./rendererFailure";

// The host hears only of the overlay's failures, since it has to stop and hide that window;
// a preview's failure stays with its own page's status.
export function rendererServices(target: ReducedEffectsTarget) {
  return {
    subscribeReducedEffects: (onValue: (reduced: boolean) => void, onError: (error: unknown) => void) =>
      subscribeReducedEffects(onValue, onError, target),
    reportFailure: target === "overlay" ? reportRendererFailure : () => Promise.resolve(),
  };
}
