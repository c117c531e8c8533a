import type { Texture } from "pixi.js";
import type { SkinId } from "../game/skinId";
import type { CharacterFrames } from "./characterView";
import { bodyAnimations } from "./motionFrames";
import { characterRoster } from "./roster";
import { loadSheetInto, type SheetLoading } from "./sheetLoader";

export type CharacterSheets = {
  // Undefined until the skin's sheet is in.
  frames(skin: SkinId): CharacterFrames | undefined;
  // Loads the skins not yet in, each sheet once however often it is asked for; false when the
  // renderer stopped wanting them meanwhile.
  load(skins: Iterable<SkinId>): Promise<boolean>;
};

function characterFrames(sheet: { animation(name: string): readonly Texture[] }): CharacterFrames {
  const entries = bodyAnimations.map((name) => {
    const frames = sheet.animation(name);
    if (frames.length === 0) throw new Error(`${name} 프레임이 없습니다.`);
    return [name, frames] as const;
  });
  return Object.fromEntries(entries) as Record<(typeof bodyAnimations)[number], readonly Texture[]>;
}

// Each skin's sheet is a large texture: only the skins on stage are decoded and kept.
export function createCharacterSheets(loading: SheetLoading): CharacterSheets {
  const loaded = new Map<SkinId, CharacterFrames>();
  const inFlight = new Map<SkinId, Promise<boolean>>();

  function loadOne(skin: SkinId): Promise<boolean> {
    const entry = Object.hasOwn(characterRoster, skin) ? characterRoster[skin] : undefined;
    if (entry === undefined) throw new Error("캐릭터 에셋이 없습니다.");
    const running = inFlight.get(skin);
    if (running !== undefined) return running;
    const next = loadSheetInto(loading, entry.image, entry.atlas).then((sheet) => {
      inFlight.delete(skin);
      if (sheet === undefined) return false;
      loaded.set(skin, characterFrames(sheet));
      return true;
    });
    inFlight.set(skin, next);
    return next;
  }

  return {
    frames: (skin) => loaded.get(skin),
    // Not async: an unknown skin throws at once, inside the drawing that asked for it.
    load(skins) {
      const missing = [...new Set(skins)].filter((skin) => !loaded.has(skin));
      return Promise.all(missing.map(loadOne)).then((results) => results.every(Boolean));
    },
  };
}
