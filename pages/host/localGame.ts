import { z } from "zod";
import { actionKindSchema, type LocalCommand } from "../game";
import { invoke, listen } from "./bridge";
import { isInsideHost, type Unsubscribe } from "./hostGlobal";

export type { LocalCommand } from "../game";
export type LocalInputCommand = Exclude<LocalCommand, "stop">;

const axisSchema = z.literal([-1, 0, 1]);

// Loose on purpose: a key these checks do not know (`restore` included) passes and stays.
const localInputCommandSchema = z.looseObject({
  kind: z.enum(["play", "input", "work"]),
  seq: z.number().refine((seq) => Number.isSafeInteger(seq) && seq > 0),
  movement: z.looseObject({ x: axisSchema, y: axisSchema }),
  action: actionKindSchema.optional(),
});

const nativeKeyPayload = z.tuple([z.string(), z.boolean()]);

export async function startLocalPlay(): Promise<void> {
  await invoke("local_start");
}

// Returns the value itself, not a parsed copy, so every key reaches the session as sent.
export function parseLocalCommand(value: unknown): LocalCommand {
  if (value === "stop") return value;
  if (!localInputCommandSchema.safeParse(value).success) {
    throw new Error("Invalid local command");
  }
  return value as LocalInputCommand;
}

export async function sendLocalCommand(command: LocalInputCommand): Promise<void> {
  await invoke("local_control", { ...command });
}

export async function fetchLocalAvailable(): Promise<boolean> {
  if (!isInsideHost()) return false;
  const available = await invoke("local_available");
  if (typeof available !== "boolean") {
    throw new Error("Invalid local status");
  }
  return available;
}

export async function reportOverlayReady(ready: boolean): Promise<void> {
  if (!isInsideHost()) return;
  await invoke("local_overlay_status", { ready });
}

// A command the session cannot take ends play there rather than leaving it running on stale input.
export function onLocalInput(handler: (command: LocalCommand) => void): Promise<Unsubscribe> {
  return listen("local-input", (payload) => {
    try {
      handler(parseLocalCommand(payload));
    } catch (error: unknown) {
      console.error("Invalid local input", error);
      handler("stop");
    }
  });
}

export function onLocalPlay(handler: () => void): Promise<Unsubscribe> {
  return listen("local-play", () => handler());
}

export function onLocalKey(
  handler: (code: string, down: boolean) => void,
  onError: (error: Error) => void,
): Promise<Unsubscribe> {
  return listen("local-key", (payload) => {
    const key = nativeKeyPayload.safeParse(payload);
    if (key.success) {
      handler(...key.data);
    } else {
      onError(new Error("Invalid native key"));
    }
  });
}

export function onLocalReset(handler: (available: boolean) => void): Promise<Unsubscribe> {
  return listen("local-reset", (payload) => handler(payload === true));
}
