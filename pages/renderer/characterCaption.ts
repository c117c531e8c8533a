import { Container, Graphics, Text, type TextStyleOptions } from "pixi.js";
import type { SceneCharacter } from "../scene/scene";
import { bubbleBox, bubbleText, bubbleTextLift, captionText, placeBubble, placeCaption, type CaptionSurface } from "./captionLayout";
import { setPoint, type MarkChanged } from "./stageChanges";

export type CharacterCaption = {
  readonly container: Container;
  apply(character: SceneCharacter): void;
  place(surface: CaptionSurface): void;
  destroy(): void;
};

// Neither Windows family exists on Linux, and without a Hangul face the
// Korean captions would draw as empty boxes.
export const captionFontFamily = ["Segoe UI", "Malgun Gothic", "Noto Sans CJK KR", "sans-serif"];

const ink = 0x171923;
const paper = 0xffffff;

const captionStyle: TextStyleOptions = {
  fontFamily: captionFontFamily,
  fontSize: 13,
  align: "center",
  fill: paper,
  stroke: { color: ink, width: 3 },
};

const bubbleStyle: TextStyleOptions = {
  fontFamily: captionFontFamily,
  fontSize: 15,
  align: "center",
  fill: ink,
  wordWrap: true,
  wordWrapWidth: 220,
  breakWords: true,
  lineHeight: 20,
};

export function createCharacterCaption(changed: MarkChanged): CharacterCaption {
  const container = new Container({ eventMode: "none", interactiveChildren: false });
  const caption = new Text({ label: "caption", style: captionStyle, anchor: { x: 0.5, y: 0 }, roundPixels: true });
  const background = new Graphics({ label: "bubble", visible: false });
  const bubble = new Text({
    label: "bubble-text",
    style: bubbleStyle,
    anchor: { x: 0.5, y: 1 },
    roundPixels: true,
    visible: false,
  });
  container.addChild(caption, background, bubble);
  let drawnBox: { width: number; height: number } | undefined;

  return {
    container,
    apply(character) {
      container.label = `caption:${character.id}`;
      const text = captionText(character);
      const said = bubbleText(character.chat);
      const opacity = character.chat?.opacity ?? 1;
      if (caption.text === text && bubble.text === said && bubble.alpha === opacity) return;
      changed();
      caption.text = text;
      caption.visible = text !== "";
      bubble.text = said;
      // An empty text still measures a line tall where it stands, which would widen the drawn box.
      bubble.visible = said !== "";
      bubble.alpha = opacity;
      background.alpha = opacity;
    },
    place(surface) {
      const captionAt = placeCaption({ width: caption.width, height: caption.height }, surface);
      setPoint(caption.position, captionAt.x, captionAt.y, changed);
      background.visible = bubble.text !== "";
      if (!background.visible) return;
      const box = bubbleBox({ width: bubble.width, height: bubble.height });
      if (drawnBox === undefined || drawnBox.width !== box.width || drawnBox.height !== box.height) {
        drawnBox = box;
        changed();
        background.clear().roundRect(-box.width / 2, -box.height, box.width, box.height, 9).fill(paper);
      }
      const boxAt = placeBubble(box, surface);
      setPoint(background.position, boxAt.x, boxAt.y, changed);
      setPoint(bubble.position, boxAt.x, boxAt.y - bubbleTextLift, changed);
    },
    destroy() {
      container.destroy({ children: true });
    },
  };
}
