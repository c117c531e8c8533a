import type { Texture } from "pixi.js";
import type { SkinId } from "../game/skinId";
import { createCharacterSheets, type CharacterSheets } from "./characterSheets";
import { effectsAtlas, effectsSheetUrl, propsAtlas, propsSheetUrl } from "./roster";
import { loadSheetInto, type SheetLoading } from "./sheetLoader";

export type RendererFrames = {
  characters: CharacterSheets;
  stun: readonly Texture[];
  stones: readonly Texture[];
  impact: readonly Texture[];
  dust: readonly Texture[];
};

// Effects and props serve every scene; of the characters only the given skins are loaded.
export async function loadRendererFrames(loading: SheetLoading, skins: Iterable<SkinId>): Promise<RendererFrames | undefined> {
  const characters = createCharacterSheets(loading, loadSheetInto);
  if (!(await characters.load(skins))) return undefined;

  const effects = await loadSheetInto(loading, effectsSheetUrl, effectsAtlas);
  if (effects === undefined) return undefined;
  const stun = effects.animation("stun");
  if (stun.length === 0) throw new Error("기절 이펙트 프레임이 없습니다.");
  const impact = effects.animation("impact");
  const dust = effects.animation("dust");

  const props = await loadSheetInto(loading, propsSheetUrl, propsAtlas);
  if (props === undefined) return undefined;
  const stones = props.animation("stone-gray");
  if (impact.length === 0 || dust.length === 0 || stones.length === 0) {
    throw new Error("전투 이펙트 프레임이 없습니다.");
  }
  return { characters, stun, stones, impact, dust };
}
