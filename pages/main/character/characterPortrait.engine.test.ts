import { describe, expect, it } from "vitest";
import type { EnginePage } from "../../testing/engine/enginePage";
import { useEngineSession } from "../../testing/engine/engineSession";
import { PNG } from "pngjs";
import { decodePng, keepArtefact } from "../../testing/engine/screenshots";

const probePath = "testing/engine/pages/characterPicker.html";
const magenta = { r: 255, g: 0, b: 255 };

const openPage = useEngineSession();

// A sheet of mochi's size painted green all over: any of it that shows beside the frame is a
// neighbouring frame's area, whatever the real art leaves empty there.
function solidSheet(): Buffer {
  const sheet = new PNG({ width: 1254, height: 1254 });
  for (let at = 0; at < sheet.data.length; at += 4) {
    sheet.data.set([0, 160, 0, 255], at);
  }
  return PNG.sync.write(sheet);
}

async function openProbe(reducedMotion: "reduce" | "no-preference", sheet?: Buffer): Promise<EnginePage> {
  const page = await openPage(probePath, { insideHost: false });
  await page.page.emulateMedia({ reducedMotion });
  if (sheet !== undefined) {
    // The development server also answers the sheet's module import (with "?import") at this path.
    const isSheet = (url: URL): boolean => url.pathname.endsWith("/mochi-v2.png") && url.search === "";
    await page.page.route(isSheet, (route) => route.fulfill({ contentType: "image/png", body: sheet }));
    await page.page.reload();
  }
  await page.page.locator("#portrait-box image").waitFor({ state: "attached" });
  return page;
}

async function portraitAnimation(page: EnginePage): Promise<string> {
  return page.page.locator(".character-portrait").evaluate((element) => getComputedStyle(element).animationName);
}

describe("character portrait in the engine", () => {
  it("floats, and stands still when the system asks for reduced motion", async () => {
    const moving = await openProbe("no-preference");
    expect(await portraitAnimation(moving)).toBe("character-float");
    await moving.page.emulateMedia({ reducedMotion: "reduce" });
    expect(await portraitAnimation(moving)).toBe("none");
  });

  it("stands still where the host marks the page as composited in software", async () => {
    const page = await openProbe("no-preference");
    await page.page.evaluate(() => document.documentElement.setAttribute("data-compositing", "software"));
    expect(await portraitAnimation(page)).toBe("none");
  });

  // Mochi's idle frame is 206 x 270: in a 270 px square it fills the height, and the 32 px
  // bands beside it are where the sheet around the frame would show.
  it("shows no pixels of neighbouring frames in a square box", async () => {
    const page = await openProbe("reduce", solidSheet());
    await page.page.waitForFunction(() => {
      const image = document.querySelector<SVGImageElement>("#portrait-box image");
      const href = image?.getAttribute("href");
      if (href === null || href === undefined) return false;
      const probe = new Image();
      probe.src = href;
      return probe.complete && probe.naturalWidth > 0;
    });
    const png = await page.page.locator("#portrait-box").screenshot();
    await keepArtefact("portrait-square.png", png);
    const shot = decodePng(png);
    expect(shot.countDrawn({ left: 32, top: 0, width: 206, height: 270 }, magenta)).toBe(206 * 270);
    expect(shot.countDrawn({ left: 0, top: 0, width: 31, height: 270 }, magenta)).toBe(0);
    expect(shot.countDrawn({ left: 239, top: 0, width: 31, height: 270 }, magenta)).toBe(0);
  });
});
