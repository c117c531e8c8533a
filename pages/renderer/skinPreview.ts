import type { SkinId } from "../game/skinId";
import { characterRoster } from "./roster";
import type { AtlasRect } from "./spriteAtlas";

export type SkinPreview = {
  image: string;
  name: string;
  size: Pick<AtlasRect, "w" | "h">;
};

// Only what a preview reads, loosely typed so that a sheet lacking it can be described.
export type PreviewSource = {
  name: string;
  portrait: string;
  atlas: {
    frames: Partial<Record<string, { frame?: AtlasRect }>>;
    animations: Partial<Record<string, readonly string[]>>;
  };
};

// The portrait image is the first idle frame cut from the sheet, so the frame gives its size.
export function skinPreview(
  skin: SkinId,
  roster: Readonly<Record<SkinId, PreviewSource>> = characterRoster,
): SkinPreview {
  const { name, portrait, atlas } = roster[skin];
  const firstIdle = atlas.animations["idle"]?.[0];
  const frame = firstIdle === undefined ? undefined : atlas.frames[firstIdle]?.frame;
  if (frame === undefined) {
    throw new Error(`캐릭터 미리보기 에셋이 올바르지 않습니다: ${skin}`);
  }
  return { image: portrait, name, size: { w: frame.w, h: frame.h } };
}
