import type { Texture } from "pixi.js";
import { skinIds, type SkinId } from "../game/skinId";
import type { CharacterFrames } from "./characterView";
import { bodyAnimations } from "./motionFrames";
import { characterRoster, effectsAtlas, effectsSheetUrl, propsAtlas, propsSheetUrl } from "./roster";
import { cutSheet, decodeSheetImage, type LoadedSheet } from "./sheetLoader";
import type { SpriteAtlas } from "./spriteAtlas";

export type RendererFrames = {
  characters: ReadonlyMap<SkinId, CharacterFrames>;
  stun: readonly Texture[];
  stones: readonly Texture[];
  impact: readonly Texture[];
  dust: readonly Texture[];
};

export type SheetLoading = {
  // Every sheet decoded so far; the renderer frees them when it ends.
  readonly sheets: LoadedSheet[];
  // False once the renderer was disposed or failed: the start then stops.
  wanted(): boolean;
};

async function loadInto(loading: SheetLoading, url: string, atlas: SpriteAtlas): Promise<LoadedSheet | undefined> {
  const image = await decodeSheetImage(url);
  if (!loading.wanted()) {
    image.removeAttribute("src");
    return undefined;
  }
  const sheet = cutSheet(image, atlas);
  loading.sheets.push(sheet);
  return sheet;
}

function characterFrames(sheet: LoadedSheet): CharacterFrames {
  const entries = bodyAnimations.map((name) => {
    const frames = sheet.animation(name);
    if (frames.length === 0) throw new Error(`${name} 프레임이 없습니다.`);
    return [name, frames] as const;
  });
  return Object.fromEntries(entries) as Record<(typeof bodyAnimations)[number], readonly Texture[]>;
}

export async function loadRendererFrames(loading: SheetLoading): Promise<RendererFrames | undefined> {
  const characters = new Map<SkinId, CharacterFrames>();
  for (const skin of skinIds) {
    const entry = characterRoster[skin];
    const sheet = await loadInto(loading, entry.image, entry.atlas);
    if (sheet === undefined) return undefined;
    characters.set(skin, characterFrames(sheet));
  }

  const effects = await loadInto(loading, effectsSheetUrl, effectsAtlas);
  if (effects === undefined) return undefined;
  const stun = effects.animation("stun");
  if (stun.length === 0) throw new Error("기절 이펙트 프레임이 없습니다.");
  const impact = effects.animation("impact");
  const dust = effects.animation("dust");

  const props = await loadInto(loading, propsSheetUrl, propsAtlas);
  if (props === undefined) return undefined;
  const stones = props.animation("stone-gray");
  if (impact.length === 0 || dust.length === 0 || stones.length === 0) {
    throw new Error("전투 이펙트 프레임이 없습니다.");
  }
  return { characters, stun, stones, impact, dust };
}
