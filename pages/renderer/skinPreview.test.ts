import { describe, expect, it } from "vitest";
import { skinIds } from "../game/skinId";
import { characterRoster } from "./roster";
import { skinPreview, type PreviewSource } from "./skinPreview";

describe("skinPreview", () => {
  it("shows mochi's first idle frame on the whole sheet", () => {
    expect(skinPreview("mochi")).toEqual({
      image: characterRoster.mochi.image,
      name: "모찌",
      frame: { x: 61, y: 58, w: 206, h: 270 },
      size: { w: 1254, h: 1254 },
    });
  });

  it.each(skinIds)("%s has a preview", (skin) => {
    expect(skinPreview(skin).frame).toEqual(characterRoster[skin].atlas.frames[`${skin}-0`]?.frame);
  });

  const broken = (atlas: PreviewSource["atlas"]) => ({ ...characterRoster, lumi: { ...characterRoster.lumi, atlas } });
  const { frames, animations, meta } = characterRoster.lumi.atlas;

  it.each([
    { label: "no idle animation", roster: broken({ frames, animations: { walk: ["lumi-4"] }, meta }) },
    { label: "an idle frame without a rectangle", roster: broken({ frames: {}, animations, meta }) },
    { label: "no sheet size", roster: broken({ frames, animations, meta: {} }) },
  ])("refuses a sheet with $label", ({ roster }) => {
    expect(() => skinPreview("lumi", roster)).toThrow("캐릭터 미리보기 에셋이 올바르지 않습니다: lumi");
  });
});
