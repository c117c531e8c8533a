import type { SkinId } from "../../game/skinId";
import { skinPreview } from "../../renderer/skinPreview";

export type CharacterPortraitProps = { readonly skin: SkinId; readonly label?: string };

// Shows the first idle frame straight from the sprite sheet the renderer loads. The view box
// alone does not clip: in a box of another aspect the sheet around the frame would show, so
// the sheet sits in an inner viewport that is exactly the frame and clips to it.
export function CharacterPortrait({ skin, label }: CharacterPortraitProps) {
  const { image, frame, size } = skinPreview(skin);
  const viewBox = `${frame.x} ${frame.y} ${frame.w} ${frame.h}`;
  const described = label === undefined ? { "aria-hidden": true } : { role: "img", "aria-label": label };
  return (
    <svg className="block h-full w-full" viewBox={viewBox} {...described}>
      <svg x={frame.x} y={frame.y} width={frame.w} height={frame.h} viewBox={viewBox} overflow="hidden">
        <image href={image} width={size.w} height={size.h} style={{ imageRendering: "pixelated" }} />
      </svg>
    </svg>
  );
}
