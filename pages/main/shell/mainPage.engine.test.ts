import { describe, expect, it } from "vitest";
import type { EnginePage } from "../../testing/engine/enginePage";
import { useEngineSession } from "../../testing/engine/engineSession";
import { openMainPage, type MainPageOptions } from "../../testing/engine/mainPage";
import { keepDocumentedScreenshot } from "../../testing/engine/screenshots";

const openPage = useEngineSession();

const openMain = (options?: MainPageOptions): Promise<EnginePage> => openMainPage(openPage, options);

async function railBox(page: EnginePage) {
  const box = await page.page.locator(".app-rail").boundingBox();
  if (box === null) throw new Error("no rail");
  return box;
}

describe("main page in the engine", () => {
  it.each([
    { scheme: "light", background: "rgb(242, 248, 246)" },
    { scheme: "dark", background: "rgb(17, 28, 26)" },
  ] as const)("gives the body the $scheme background", async ({ scheme, background }) => {
    const page = await openMain({ scheme });
    const colour = await page.page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    expect(colour).toBe(background);
    expect(page.consoleErrors).toEqual([]);
  });

  it("puts the rail on top below 700 px and on the left from 700 px", async () => {
    const page = await openMain({ width: 699 });
    expect(await railBox(page)).toEqual({ x: 0, y: 0, width: 699, height: 64 });
    await page.page.setViewportSize({ width: 700, height: 600 });
    expect(await railBox(page)).toEqual({ x: 0, y: 0, width: 76, height: 600 });
  });

  it("marks the current rail button in the accent colour", async () => {
    const page = await openMain();
    const colour = await page.page
      .locator('.rail-button[aria-current="page"]')
      .evaluate((element) => getComputedStyle(element).color);
    expect(colour).toBe("rgb(22, 117, 99)");
  });

  it("loads the variable Pretendard face for the page's text", async () => {
    const page = await openMain();
    const faces = await page.page.evaluate(() =>
      [...document.fonts]
        .filter((face) => face.family.replaceAll('"', "") === "Pretendard")
        .map(({ status, weight, display }) => ({ status, weight, display })),
    );
    expect(faces).toEqual([{ status: "loaded", weight: "100 900", display: "swap" }]);
    const family = await page.page.evaluate(() => getComputedStyle(document.body).fontFamily);
    expect(family).toBe('Pretendard, "Segoe UI", "Malgun Gothic", "Noto Sans CJK KR", sans-serif');
  });

  it.each([
    { scheme: "light", shadow: "rgb(184, 206, 198) 0px 2px 0px 0px" },
    { scheme: "dark", shadow: "rgb(9, 21, 16) 0px 2px 0px 0px" },
  ] as const)("sets the quick guide's key caps on the $scheme key shadow", async ({ scheme, shadow }) => {
    const page = await openMain({ scheme });
    const caps = page.page.locator(".quick-guide kbd");
    expect(await caps.count()).toBe(2);
    for (const cap of await caps.all()) {
      expect(await cap.evaluate((element) => getComputedStyle(element).boxShadow)).toBe(shadow);
    }
  });

  it.each(["light", "dark"] as const)("lays the home screen out in two columns at 800 x 600 in %s", async (scheme) => {
    const page = await openMain({ scheme });
    const layout = await page.page.evaluate(() => {
      const content = document.querySelector("#main-content")?.getBoundingClientRect();
      const box = (selector: string) => document.querySelector(selector)?.closest("section")?.getBoundingClientRect();
      const profile = box("#profile-heading");
      const room = box("#room-heading");
      // Controls cut off by the content's edges, or pushed past the window, are out of reach.
      const cut = [...document.querySelectorAll("#main-content button, #main-content input")]
        .filter((control) => control.getClientRects().length > 0)
        .filter((control) => {
          const { left, right } = control.getBoundingClientRect();
          return content === undefined || left < content.left || right > content.right;
        })
        .map((control) => control.textContent || control.getAttribute("aria-label"));
      return {
        scrollWidth: document.documentElement.scrollWidth,
        cut,
        sideBySide: profile !== undefined && room !== undefined && profile.right <= room.left && profile.top === room.top,
      };
    });
    expect(layout).toEqual({ scrollWidth: 800, cut: [], sideBySide: true });
    expect(page.consoleErrors).toEqual([]);
    await keepDocumentedScreenshot(`main-${scheme}.png`, await page.page.screenshot());
  });
});
