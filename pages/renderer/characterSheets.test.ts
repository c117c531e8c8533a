import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Texture } from "pixi.js";
import type { SkinId } from "../game/skinId";
import { createCharacterSheets, sheetGraceMs } from "./characterSheets";
import { characterRoster } from "./roster";
import type { LoadedSheet, SheetLoading } from "./sheetLoader";

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

// Sheets that only count their requests and their frees.
function setUp() {
  const requested: string[] = [];
  const destroyed: string[] = [];
  let wanted = true;
  const loading: SheetLoading = { sheets: [], wanted: () => wanted };
  const skinOf = (url: string): string =>
    Object.entries(characterRoster).find(([, entry]) => entry.image === url)?.[0] ?? url;
  const sheets = createCharacterSheets(loading, (into, url) => {
    const skin = skinOf(url);
    requested.push(skin);
    const sheet: LoadedSheet = {
      animation: () => [{} as Texture],
      destroy: () => destroyed.push(skin),
    };
    into.sheets.push(sheet);
    return Promise.resolve(sheet);
  });
  return {
    sheets,
    loading,
    requested,
    destroyed,
    stopWanting() {
      wanted = false;
    },
  };
}

const skins = (...ids: string[]): SkinId[] => ids as SkinId[];

describe("character sheets", () => {
  it("frees a sheet whose skin left the stage once the grace delay is over, and loads it again when chosen again", async () => {
    const { sheets, loading, requested, destroyed } = setUp();
    await sheets.load(skins("mochi", "mint"));
    sheets.keepOnly(skins("mochi", "mint"));
    await sheets.load(skins("berry"));
    sheets.keepOnly(skins("berry", "mint"));

    vi.advanceTimersByTime(sheetGraceMs - 1);
    expect(destroyed).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(destroyed).toEqual(["mochi"]);
    expect(sheets.frames("mochi")).toBeUndefined();
    expect(loading.sheets).toHaveLength(2);

    await sheets.load(skins("mochi"));
    expect(requested).toEqual(["mochi", "mint", "berry", "mochi"]);
    expect(sheets.frames("mochi")).toBeDefined();
  });

  it("keeps a sheet whose skin comes back on stage within the grace delay", async () => {
    const { sheets, requested, destroyed } = setUp();
    await sheets.load(skins("mochi", "berry"));
    sheets.keepOnly(skins("berry"));
    vi.advanceTimersByTime(sheetGraceMs / 2);
    sheets.keepOnly(skins("mochi", "berry"));
    vi.advanceTimersByTime(sheetGraceMs * 2);

    await sheets.load(skins("mochi"));
    expect(destroyed).toEqual([]);
    expect(requested).toEqual(["mochi", "berry"]);
  });

  it("leaves the sheets to the renderer's own freeing once it no longer wants them", async () => {
    const { sheets, loading, destroyed, stopWanting } = setUp();
    await sheets.load(skins("mochi"));
    sheets.keepOnly(skins());
    stopWanting();
    vi.advanceTimersByTime(sheetGraceMs);

    expect(destroyed).toEqual([]);
    expect(loading.sheets).toHaveLength(1);
  });
});
