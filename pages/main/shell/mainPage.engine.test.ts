import { mkdir, writeFile } from "node:fs/promises";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";
import type { EnginePage } from "../../testing/engine/enginePage";
import { useEngineSession } from "../../testing/engine/engineSession";

const screenshotDir = resolve(import.meta.dirname, "../../../docs/screenshots");
const defaultWire = ["ArrowUp", "ArrowLeft", "ArrowDown", "ArrowRight", "KeyZ", "KeyX", "Ctrl+Shift+KeyG"];

const openPage = useEngineSession();

type OpenOptions = { width?: number; height?: number; scheme?: "light" | "dark" };

// The main page inside a host whose answers let play start: the state a user sees most.
async function openMain({ width = 800, height = 600, scheme = "light" }: OpenOptions = {}): Promise<EnginePage> {
  // A blank page first, so the host answers before the main page asks anything.
  const page = await openPage("testing/engine/pages/blank.html");
  await page.page.setViewportSize({ width, height });
  await page.page.emulateMedia({ colorScheme: scheme });
  page.host?.answer("local_available", () => true);
  page.host?.answer("local_controls", () => [defaultWire, "registered"]);
  page.host?.answer("focus_read", () => false);
  page.host?.answer("plugin:deep-link|get_current", () => null);
  await page.page.goto(new URL("/index.html", page.page.url()).href);
  await page.page.getByText("캐릭터를 드래그해 옮길 수 있어요.").waitFor();
  await page.page.evaluate(() => document.fonts.ready);
  return page;
}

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

  it.each(["light", "dark"] as const)("looks right at 800 x 600 in %s", async (scheme) => {
    const page = await openMain({ scheme });
    const png = await page.page.screenshot();
    await mkdir(screenshotDir, { recursive: true });
    await writeFile(resolve(screenshotDir, `main-${scheme}.png`), png);
  });
});
