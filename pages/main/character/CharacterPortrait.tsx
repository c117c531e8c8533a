import type { SkinId } from "../../game/skinId";
import { skinPreview } from "../../renderer/skinPreview";

export type CharacterPortraitProps = { readonly skin: SkinId; readonly label?: string };

// Shows the first idle frame from its own small image: eight whole sheets decoded for the
// picker's options took about 60 MiB of the web process.
export function CharacterPortrait({ skin, label }: CharacterPortraitProps) {
  const { image, size } = skinPreview(skin);
  const described = label === undefined ? { "aria-hidden": true } : { role: "img", "aria-label": label };
  return (
    <svg className="block h-full w-full" viewBox={`0 0 ${size.w} ${size.h}`} {...described}>
      <image href={image} width={size.w} height={size.h} style={{ imageRendering: "pixelated" }} />
    </svg>
  );
}
