import { describe, expect, it } from "vitest";
import { useEngineSession } from "../../testing/engine/engineSession";
import { keepDocumentedScreenshot } from "../../testing/engine/screenshots";

const openPage = useEngineSession();

describe("lobby in the engine", () => {
  it.each([
    { state: "host", ready: "모두 내보내기" },
    { state: "guest", ready: "내 공간으로 돌아가기" },
  ])("draws the $state lobby without console errors and keeps a screenshot", async ({ state, ready }) => {
    // A blank page first, so the host answers before the lobby's preview asks.
    const page = await openPage("testing/engine/pages/blank.html");
    page.host?.answer("preview_reduced_effects", () => false);
    await page.page.setViewportSize({ width: 900, height: 900 });
    await page.page.goto(new URL(`lobby.html?state=${state}`, page.page.url()).href);
    await page.page.getByRole("button", { name: ready }).waitFor();
    await page.page.evaluate(() => document.fonts.ready);
    // The preview's status line goes once its renderer has drawn.
    await page.page.locator(".visit-preview [role=status]").waitFor({ state: "detached" });
    expect(page.consoleErrors).toEqual([]);
    await keepDocumentedScreenshot(`lobby-${state}.png`, await page.page.screenshot({ fullPage: true }));
  });
});
