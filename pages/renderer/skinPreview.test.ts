import { describe, expect, it } from "vitest";
import { skinIds } from "../game/skinId";
import { characterRoster } from "./roster";
import { skinPreview, type PreviewSource } from "./skinPreview";

describe("skinPreview", () => {
  it("shows mochi's portrait at the size of its first idle frame", () => {
    expect(skinPreview("mochi")).toEqual({ image: characterRoster.mochi.portrait, name: "모찌", size: { w: 206, h: 270 } });
  });

  it.each(skinIds)("%s has a preview", (skin) => {
    const frame = characterRoster[skin].atlas.frames[`${skin}-0`]?.frame;
    expect(skinPreview(skin).size).toEqual({ w: frame?.w, h: frame?.h });
  });

  const broken = (atlas: PreviewSource["atlas"]) => ({ ...characterRoster, lumi: { ...characterRoster.lumi, atlas } });
  const { frames, animations } = characterRoster.lumi.atlas;

  it.each([
    { label: "no idle animation", roster: broken({ frames, animations: { walk: ["lumi-4"] } }) },
    { label: "an idle frame without a rectangle", roster: broken({ frames: {}, animations }) },
  ])("refuses a sheet with $label", ({ roster }) => {
    expect(() => skinPreview("lumi", roster)).toThrow("캐릭터 미리보기 에셋이 올바르지 않습니다: lumi");
  });
});
