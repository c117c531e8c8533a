// The network mode as the overlay uses it: "offline" draws and plays like "local".
export type OverlayMode = "local" | "host" | "guest" | "recovering";

export function overlayModeOf(mode: OverlayMode | "offline"): OverlayMode {
  return mode === "offline" ? "local" : mode;
}

// Online only the own character may be dragged; locally both may.
export function isDraggable(mode: OverlayMode, characterId: string, ownPlayerId: string | undefined): boolean {
  if (mode === "recovering") return false;
  return mode === "local" || characterId === ownPlayerId;
}
