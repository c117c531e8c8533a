import type { Texture } from "pixi.js";
import type { SkinId } from "../game/skinId";
import type { CharacterFrames } from "./characterView";
import { bodyAnimations } from "./motionFrames";
import { characterRoster } from "./roster";
import type { LoadedSheet, SheetLoading } from "./sheetLoader";
import type { SpriteAtlas } from "./spriteAtlas";

export type CharacterSheets = {
  // Undefined until the skin's sheet is in.
  frames(skin: SkinId): CharacterFrames | undefined;
  // Loads the skins not yet in, each sheet once however often it is asked for; false when the
  // renderer stopped wanting them meanwhile.
  load(skins: Iterable<SkinId>): Promise<boolean>;
  // The skins now on stage: every other loaded sheet is freed after a grace delay, unless
  // its skin comes back on stage first.
  keepOnly(skins: Iterable<SkinId>): void;
};

export type SheetSource = (loading: SheetLoading, url: string, atlas: SpriteAtlas) => Promise<LoadedSheet | undefined>;

// Long enough that a player leafing through the skins does not decode the same sheet again.
export const sheetGraceMs = 10_000;

function characterFrames(sheet: { animation(name: string): readonly Texture[] }): CharacterFrames {
  const entries = bodyAnimations.map((name) => {
    const frames = sheet.animation(name);
    if (frames.length === 0) throw new Error(`${name} 프레임이 없습니다.`);
    return [name, frames] as const;
  });
  return Object.fromEntries(entries) as Record<(typeof bodyAnimations)[number], readonly Texture[]>;
}

type LoadedSkin = { sheet: LoadedSheet; frames: CharacterFrames; release: ReturnType<typeof setTimeout> | undefined };

// Each skin's sheet is a large texture: only the skins on stage are decoded and kept.
export function createCharacterSheets(loading: SheetLoading, source: SheetSource): CharacterSheets {
  const loaded = new Map<SkinId, LoadedSkin>();
  const inFlight = new Map<SkinId, Promise<boolean>>();

  function loadOne(skin: SkinId): Promise<boolean> {
    const entry = Object.hasOwn(characterRoster, skin) ? characterRoster[skin] : undefined;
    if (entry === undefined) throw new Error("캐릭터 에셋이 없습니다.");
    const running = inFlight.get(skin);
    if (running !== undefined) return running;
    const next = source(loading, entry.image, entry.atlas).then((sheet) => {
      inFlight.delete(skin);
      if (sheet === undefined) return false;
      loaded.set(skin, { sheet, frames: characterFrames(sheet), release: undefined });
      return true;
    });
    inFlight.set(skin, next);
    return next;
  }

  // The renderer frees every sheet on its list when it ends; a sheet freed here leaves it.
  function release(skin: SkinId, entry: LoadedSkin): void {
    loaded.delete(skin);
    if (!loading.wanted()) return;
    const listed = loading.sheets.indexOf(entry.sheet);
    if (listed >= 0) loading.sheets.splice(listed, 1);
    entry.sheet.destroy();
  }

  return {
    frames: (skin) => loaded.get(skin)?.frames,
    // Not async: an unknown skin throws at once, inside the drawing that asked for it.
    load(skins) {
      const missing = [...new Set(skins)].filter((skin) => !loaded.has(skin));
      return Promise.all(missing.map(loadOne)).then((results) => results.every(Boolean));
    },
    keepOnly(skins) {
      const kept = new Set(skins);
      for (const [skin, entry] of loaded) {
        if (kept.has(skin)) {
          clearTimeout(entry.release);
          entry.release = undefined;
        } else {
          entry.release ??= setTimeout(() => release(skin, entry), sheetGraceMs);
        }
      }
    },
  };
}
