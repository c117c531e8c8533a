import { describe, expect, it } from "vitest";
import type { Locator } from "playwright-core";
import type { EnginePage } from "../../testing/engine/enginePage";
import { useEngineSession } from "../../testing/engine/engineSession";
import { openMainPage, type ColourScheme } from "../../testing/engine/mainPage";
import { keepArtefact } from "../../testing/engine/screenshots";

const openPage = useEngineSession();

async function openSettings(scheme: ColourScheme = "light"): Promise<EnginePage> {
  const page = await openMainPage(openPage, { scheme, height: 900 });
  page.host?.answer("local_control", () => null);
  await page.page.getByRole("button", { name: "조작 설정" }).click();
  await page.page.getByRole("region", { name: "조작키 설정" }).waitFor();
  return page;
}

function keyButton(page: EnginePage, label: string): Locator {
  return page.page.locator(".control-row", { hasText: label }).getByRole("button");
}

// Play starts as the host starts it on the toggle shortcut, and ends on Esc. The engine takes the
// focus from the disabled row at its next rendering step, long before a real play ends.
async function playOnce(page: EnginePage, meanwhile: () => Promise<void> = async () => {}): Promise<void> {
  const melee = keyButton(page, "근접 공격");
  await page.host?.deliver("local-play", null);
  await expect.poll(() => melee.isDisabled()).toBe(true);
  await expect.poll(() => melee.evaluate((element) => element === document.activeElement)).toBe(false);
  await meanwhile();
  await page.page.keyboard.press("Escape");
  await expect.poll(() => melee.isDisabled()).toBe(false);
}

describe("settings screen in the engine", () => {
  it("records again once play ended, and the next key reaches the row", async () => {
    const page = await openSettings();
    const melee = keyButton(page, "근접 공격");
    await melee.click();
    await playOnce(page);
    await expect.poll(() => melee.getAttribute("aria-pressed")).toBe("true");
    await page.page.keyboard.press("KeyQ");
    expect(await melee.getAttribute("aria-label")).toBe("근접 공격: Q. 눌러서 변경");
  });

  it("stops recording and leaves the focus alone when the user moved it during play", async () => {
    const page = await openSettings();
    const melee = keyButton(page, "근접 공격");
    const exit = page.page.getByRole("button", { name: "종료" });
    await melee.click();
    await playOnce(page, () => exit.focus());
    await expect.poll(() => melee.getAttribute("aria-pressed")).toBe("false");
    expect(await exit.evaluate((element) => element === document.activeElement)).toBe(true);
  });

  it("sets its three buttons in order on one line at the panel's right", async () => {
    const page = await openSettings();
    const layout = await page.page.locator(".settings-panel").evaluate((panel) => {
      const style = getComputedStyle(panel);
      const contentRight =
        panel.getBoundingClientRect().right - parseFloat(style.borderRightWidth) - parseFloat(style.paddingRight);
      const buttons = [...panel.querySelectorAll(".settings-actions button")].map((button) => {
        const { left, right, top } = button.getBoundingClientRect();
        return { name: button.textContent, left, right, top };
      });
      return { contentRight, buttons };
    });
    expect(layout.buttons.map(({ name }) => name)).toEqual(["기본값으로", "변경 취소", "저장"]);
    expect(layout.buttons.at(-1)?.right).toBeCloseTo(layout.contentRight, 0);
    layout.buttons.slice(1).forEach((button, index) => {
      expect(layout.buttons[index]?.right).toBeLessThan(button.left);
    });
    expect(new Set(layout.buttons.map(({ top }) => top)).size).toBe(1);
  });

  it.each([
    { scheme: "light", muted: "rgb(82, 110, 101)", keyShadow: "rgb(184, 206, 198) 0px 2px 0px 0px" },
    { scheme: "dark", muted: "rgb(167, 191, 181)", keyShadow: "rgb(9, 21, 16) 0px 2px 0px 0px" },
  ] as const)("draws the $scheme borders and key shadows", async ({ scheme, muted, keyShadow }) => {
    const page = await openSettings(scheme);
    const border = (locator: Locator) => locator.evaluate((element) => getComputedStyle(element).border);
    for (const name of ["기본값으로", "변경 취소"]) {
      expect(await border(page.page.getByRole("button", { name })), name).toBe(`1px solid ${muted}`);
    }
    const keys = page.page.locator(".key-binding");
    expect(await keys.count()).toBe(7);
    for (const key of await keys.all()) {
      const look = await key.evaluate((element) => {
        const style = getComputedStyle(element);
        return { border: style.border, shadow: style.boxShadow };
      });
      expect(look).toEqual({ border: `1px solid ${muted}`, shadow: keyShadow });
    }
  });

  it.each(["light", "dark"] as const)("shows a recording row in %s", async (scheme) => {
    const page = await openSettings(scheme);
    await keyButton(page, "근접 공격").click();
    // The panel's arrival and the row's change of colour have ended before the picture is taken.
    await page.page.evaluate(() => Promise.all(document.getAnimations().map((animation) => animation.finished)));
    await keepArtefact(`settings-${scheme}.png`, await page.page.screenshot({ fullPage: true }));
    expect(page.consoleErrors).toEqual([]);
  });
});
