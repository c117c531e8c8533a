import { defaultSkinId, skinIds, type SkinId } from "../game/skinId";

export function cycleSkin(skin: string, delta: number): SkinId {
  const position = (skinIds as readonly string[]).indexOf(skin);
  const next = (position + delta + skinIds.length) % skinIds.length;
  return skinIds[next] ?? defaultSkinId;
}
