import atlasData from "../../assets/atlases.json";
import berrySheet from "../../assets/berry-v2.png";
import byteSheet from "../../assets/byte-v2.png";
import coralSheet from "../../assets/coral-v2.png";
import effectsSheet from "../../assets/effects-v2.png";
import lumiSheet from "../../assets/lumi-v2.png";
import mintSheet from "../../assets/mint-v2.png";
import mochiSheet from "../../assets/mochi-v2.png";
import propsSheet from "../../assets/props-v2.png";
import rustySheet from "../../assets/rusty-v2.png";
import sunnySheet from "../../assets/sunny-v2.png";
import type { SkinId } from "../game/skinId";
import { spriteAtlasSchema, type SpriteAtlas } from "./spriteAtlas";

export type RosterEntry = {
  name: string;
  atlas: SpriteAtlas;
  image: string;
};

// The atlas file is generated together with the sheets; checking it once here
// turns a stale or hand-edited file into a load error instead of a wrong frame.
const atlases = {
  mochi: spriteAtlasSchema.parse(atlasData.mochi),
  mint: spriteAtlasSchema.parse(atlasData.mint),
  sunny: spriteAtlasSchema.parse(atlasData.sunny),
  coral: spriteAtlasSchema.parse(atlasData.coral),
  lumi: spriteAtlasSchema.parse(atlasData.lumi),
  rusty: spriteAtlasSchema.parse(atlasData.rusty),
  byte: spriteAtlasSchema.parse(atlasData.byte),
  berry: spriteAtlasSchema.parse(atlasData.berry),
  effects: spriteAtlasSchema.parse(atlasData.effects),
  props: spriteAtlasSchema.parse(atlasData.props),
};

export const characterRoster: Readonly<Record<SkinId, RosterEntry>> = {
  mochi: { name: "모찌", atlas: atlases.mochi, image: mochiSheet },
  mint: { name: "민트", atlas: atlases.mint, image: mintSheet },
  sunny: { name: "써니", atlas: atlases.sunny, image: sunnySheet },
  coral: { name: "코랄", atlas: atlases.coral, image: coralSheet },
  lumi: { name: "루미", atlas: atlases.lumi, image: lumiSheet },
  rusty: { name: "러스티", atlas: atlases.rusty, image: rustySheet },
  byte: { name: "바이트", atlas: atlases.byte, image: byteSheet },
  berry: { name: "베리", atlas: atlases.berry, image: berrySheet },
};

export const effectsAtlas: SpriteAtlas = atlases.effects;
export const effectsSheetUrl: string = effectsSheet;

export const propsAtlas: SpriteAtlas = atlases.props;
export const propsSheetUrl: string = propsSheet;
