import type { SkinId } from "../game/skinId";
import { characterRoster } from "./roster";
import type { AtlasRect, AtlasSize } from "./spriteAtlas";

export type SkinPreview = {
  image: string;
  name: string;
  frame: AtlasRect;
  size: AtlasSize;
};

// Only what a preview reads, loosely typed so that a sheet lacking it can be described.
export type PreviewSource = {
  name: string;
  image: string;
  atlas: {
    frames: Partial<Record<string, { frame?: AtlasRect }>>;
    animations: Partial<Record<string, readonly string[]>>;
    meta: { size?: AtlasSize };
  };
};

export function skinPreview(
  skin: SkinId,
  roster: Readonly<Record<SkinId, PreviewSource>> = characterRoster,
): SkinPreview {
  const { name, image, atlas } = roster[skin];
  const firstIdle = atlas.animations["idle"]?.[0];
  const frame = firstIdle === undefined ? undefined : atlas.frames[firstIdle]?.frame;
  const size = atlas.meta.size;
  if (frame === undefined || size === undefined) {
    throw new Error(`캐릭터 미리보기 에셋이 올바르지 않습니다: ${skin}`);
  }
  return { image, name, frame: { ...frame }, size: { ...size } };
}
