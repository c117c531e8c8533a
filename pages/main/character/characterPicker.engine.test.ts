import { describe, expect, it } from "vitest";
import { useEngineSession } from "../../testing/engine/engineSession";
import { openMainPage } from "../../testing/engine/mainPage";
import { keepArtefact } from "../../testing/engine/screenshots";

const openPage = useEngineSession();

describe("character picker on the main page in the engine", () => {
  it("draws each arrow's icon at 18 x 18 px in the middle of its button", async () => {
    const page = await openMainPage(openPage);
    const picker = page.page.locator(".character-picker");
    for (const name of ["이전 캐릭터", "다음 캐릭터"]) {
      const arrow = picker.getByRole("button", { name });
      const { own, icon } = await arrow.evaluate((element) => {
        const box = (target: Element) => {
          const { x, y, width, height } = target.getBoundingClientRect();
          return { x, y, width, height };
        };
        const drawing = element.querySelector("svg");
        return { own: box(element), icon: drawing === null ? undefined : box(drawing) };
      });
      expect(icon, name).toMatchObject({ width: 18, height: 18 });
      expect((icon?.x ?? 0) + 9, name).toBeCloseTo(own.x + own.width / 2, 0);
      expect((icon?.y ?? 0) + 9, name).toBeCloseTo(own.y + own.height / 2, 0);
    }
    await keepArtefact("character-picker.png", await picker.screenshot({ animations: "disabled" }));
  });

  it.each([
    {
      scheme: "light",
      stage: "rgb(220, 239, 230)",
      dot: "rgba(22, 117, 99, 0.15)",
      accent: "rgb(22, 117, 99)",
      surface: "rgb(229, 241, 236)",
    },
    {
      scheme: "dark",
      stage: "rgb(35, 62, 51)",
      dot: "rgba(129, 203, 185, 0.15)",
      accent: "rgb(129, 203, 185)",
      surface: "rgb(34, 55, 47)",
    },
  ] as const)("draws the stage's dots and the pressed option in $scheme", async ({ scheme, stage, dot, accent, surface }) => {
    const page = await openMainPage(openPage, { scheme });
    const stageLook = await page.page.locator(".character-stage").evaluate((element) => {
      const style = getComputedStyle(element);
      return { colour: style.backgroundColor, pattern: style.backgroundImage, spacing: style.backgroundSize };
    });
    expect(stageLook).toEqual({
      colour: stage,
      pattern: `radial-gradient(circle, ${dot} 0.7px, rgba(0, 0, 0, 0) 0.7px)`,
      spacing: "12px 12px",
    });
    const pressed = page.page.locator('.character-option[aria-pressed="true"]');
    expect(await pressed.count()).toBe(1);
    const optionLook = await pressed.evaluate((element) => {
      const style = getComputedStyle(element);
      return { border: style.border, background: style.backgroundColor, ring: style.boxShadow };
    });
    expect(optionLook).toEqual({ border: `1px solid ${accent}`, background: surface, ring: `${accent} 0px 0px 0px 1px` });
  });
});
