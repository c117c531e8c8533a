import type { ChatBubble, SceneCharacter } from "../scene/scene";

export type TextSize = { width: number; height: number };

export type Point = { x: number; y: number };

export type CaptionSurface = {
  x: number;
  y: number;
  size: number;
  width: number;
  height: number;
};

const edgeMargin = 4;
const bubblePaddingX = 10;
const bubblePaddingY = 7;
const bubbleGap = 12;

export function captionText(character: Pick<SceneCharacter, "nickname" | "hp">): string {
  const hpLine = character.hp === undefined ? "" : `HP ${character.hp}/50${character.hp === 0 ? " · 기절" : ""}`;
  return joinLines([character.nickname ?? "", hpLine]);
}

export function bubbleText(chat: ChatBubble | undefined): string {
  return chat === undefined ? "" : joinLines([chat.previous, chat.current]);
}

function joinLines(lines: readonly string[]): string {
  return lines.filter((line) => line !== "").join("\n");
}

// A label wider than the surface makes the bounds cross; the lower one wins so
// that the label's start stays on screen.
export function clampLowFirst(value: number, low: number, high: number): number {
  return Math.max(low, Math.min(high, value));
}

export function placeCaption(caption: TextSize, surface: CaptionSurface): Point {
  const x = Math.round(surface.x);
  const y = Math.round(surface.y);
  return {
    x: clampLowFirst(x, caption.width / 2 + edgeMargin, surface.width - caption.width / 2 - edgeMargin),
    y: clampLowFirst(y + surface.size / 2, edgeMargin, surface.height - caption.height - edgeMargin),
  };
}

export function bubbleBox(text: TextSize): TextSize {
  return { width: text.width + 2 * bubblePaddingX, height: text.height + 2 * bubblePaddingY };
}

// The returned point is the middle of the box's bottom edge.
export function placeBubble(box: TextSize, surface: CaptionSurface): Point {
  const x = Math.round(surface.x);
  const y = Math.round(surface.y);
  return {
    x: clampLowFirst(x, box.width / 2 + edgeMargin, surface.width - box.width / 2 - edgeMargin),
    y: Math.max(box.height + edgeMargin, y - surface.size / 2 - bubbleGap),
  };
}

export const bubbleTextLift = bubblePaddingY;
