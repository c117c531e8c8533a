import { describe, expect, it } from "vitest";
import { skinIds } from "../game/skinId";
import { characterRoster, effectsSheetUrl, propsSheetUrl } from "./roster";

describe("characterRoster", () => {
  it("lists the eight skins in order with their Korean names and sheets", () => {
    expect(Object.keys(characterRoster)).toEqual([...skinIds]);
    expect(Object.values(characterRoster).map(({ name }) => name)).toEqual([
      "모찌",
      "민트",
      "써니",
      "코랄",
      "루미",
      "러스티",
      "바이트",
      "베리",
    ]);
    for (const skin of skinIds) {
      expect(characterRoster[skin].atlas.meta.image).toBe(`${skin}-v2.png`);
      expect(characterRoster[skin].image).toMatch(new RegExp(`/${skin}-v2[^/]*\\.png$`));
    }
    expect(effectsSheetUrl).toMatch(/\/effects-v2[^/]*\.png$/);
    expect(propsSheetUrl).toMatch(/\/props-v2[^/]*\.png$/);
  });
});
