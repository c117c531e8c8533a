import { z } from "zod";
import { boundsSchema, uuidSchema, worldSnapshotSchema, type Bounds } from "../game";
import { invoke, listen, unsubscribeNothing } from "./bridge";
import { isInsideHost, type Unsubscribe } from "./hostGlobal";

export const networkStateRecordSchema = z.strictObject({
  mode: z.enum(["local", "host", "guest", "recovering", "offline"]),
  snapshot: worldSnapshotSchema.nullable(),
  playerId: uuidSchema.optional(),
});
export type NetworkStateRecordInput = z.input<typeof networkStateRecordSchema>;
export type NetworkStateRecord = z.infer<typeof networkStateRecordSchema>;

const browserBounds: Bounds = { width: 1280, height: 720 };


export async function publishNetworkState(record: NetworkStateRecordInput): Promise<void> {
  if (!isInsideHost()) return;
  networkStateRecordSchema.parse(record);
  await invoke("network_publish", record);
}

function parseNetworkText(payload: unknown): NetworkStateRecord {
  if (typeof payload !== "string") {
    throw new Error("INVALID_NETWORK_STATE");
  }
  return networkStateRecordSchema.parse(JSON.parse(payload));
}

// Listens before it reads, so no publish falls between the two; an event that arrives before
// the read's answer is newer than that answer, which is then dropped.
export async function subscribeNetworkState(listener: (record: NetworkStateRecord) => void): Promise<Unsubscribe> {
  if (!isInsideHost()) return unsubscribeNothing;
  let events = 0;
  const unsubscribe = await listen("network-world", (payload) => {
    events += 1;
    listener(parseNetworkText(payload));
  });
  try {
    const current = await invoke("network_read");
    if (events === 0) {
      listener(parseNetworkText(current));
    }
  } catch (failure: unknown) {
    await unsubscribe();
    throw failure;
  }
  return unsubscribe;
}

export async function fetchNetworkBounds(): Promise<Bounds> {
  if (!isInsideHost()) return browserBounds;
  const size = await invoke("network_bounds");
  if (!Array.isArray(size) || size.length !== 2) {
    throw new Error("INVALID_BOUNDS");
  }
  const [width, height]: unknown[] = size;
  return boundsSchema.parse({ width, height });
}
