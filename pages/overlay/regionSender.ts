import type { DragRegion } from "../host/dragRegions";
import { sameRegions } from "./characterRegions";

export type RegionSender = {
  submit(regions: readonly DragRegion[]): void;
  // Drops the list waiting to go; the one already sent still settles, silently.
  stop(): void;
};

// A scene per frame online would otherwise queue one host call per frame behind a slow bridge.
// One call is in flight and at most one list waits; a newer list replaces the waiting one, and a
// list equal to what the host will hold anyway is not sent. Lists still arrive in order.
export function createRegionSender(
  send: (regions: readonly DragRegion[]) => Promise<void>,
  onFailure: (error: unknown) => void,
): RegionSender {
  let inFlight: readonly DragRegion[] | undefined;
  let waiting: readonly DragRegion[] | undefined;
  let held: readonly DragRegion[] | undefined;
  let stopped = false;

  function dispatch(regions: readonly DragRegion[]): void {
    inFlight = regions;
    send(regions).then(
      () => {
        held = regions;
        settle();
      },
      (error: unknown) => {
        // The host kept its earlier list, so the same list must be sent again next time.
        held = undefined;
        if (!stopped) onFailure(error);
        settle();
      },
    );
  }

  function settle(): void {
    inFlight = undefined;
    const next = waiting;
    waiting = undefined;
    if (next !== undefined && !stopped) dispatch(next);
  }

  return {
    submit(regions) {
      if (stopped) return;
      const newest = waiting ?? inFlight ?? held;
      if (newest !== undefined && sameRegions(newest, regions)) return;
      if (inFlight === undefined) {
        dispatch(regions);
        return;
      }
      waiting = sameRegions(inFlight, regions) ? undefined : regions;
    },
    stop() {
      stopped = true;
      waiting = undefined;
    },
  };
}
