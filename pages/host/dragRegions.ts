import { z } from "zod";
import type { Vec2 } from "../game/records";
import { invoke, listenParsed } from "./bridge";
import type { Unsubscribe } from "./hostGlobal";
import { isInsideHost } from "./hostGlobal";

// [character id, left, top, right, bottom] in CSS pixels of the overlay page.
export type DragRegion = readonly [id: string, left: number, top: number, right: number, bottom: number];

export type CharacterDragPhase = "start" | "move" | "end";

// dx and dy: the cursor's offset from the press point, in CSS pixels of the overlay.
export type CharacterDrag = {
  id: string;
  dx: number;
  dy: number;
  phase: CharacterDragPhase;
};

// zod's number refuses NaN and the infinities, so both payloads carry only finite numbers.
const characterDragPayload = z.tuple([z.string(), z.number(), z.number(), z.enum(["start", "move", "end"])]);
const characterPlacePayload = z.tuple([z.number(), z.number()]);

export async function sendDragRegions(regions: readonly DragRegion[]): Promise<void> {
  if (!isInsideHost()) return;
  await invoke("overlay_drag_regions", { regions });
}

export function onCharacterDrag(handler: (drag: CharacterDrag) => void): Promise<Unsubscribe> {
  return listenParsed("character-drag", characterDragPayload, ([id, dx, dy, phase]) => {
    handler({ id, dx, dy, phase });
  });
}

export async function placeOwnCharacter(playerId: string, point: Vec2): Promise<void> {
  if (!isInsideHost()) return;
  await invoke("overlay_place", { playerId, x: point.x, y: point.y });
}

export function onCharacterPlace(handler: (point: Vec2) => void): Promise<Unsubscribe> {
  return listenParsed("character-place", characterPlacePayload, ([x, y]) => {
    handler({ x, y });
  });
}
