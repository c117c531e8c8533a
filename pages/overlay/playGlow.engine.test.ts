import { describe, expect, it } from "vitest";
import { useEngineSession } from "../testing/engine/engineSession";

const openPage = useEngineSession();

type GlowMotion = { transition: string; animation: string };

async function glowMotion(software: boolean): Promise<GlowMotion> {
  const { page } = await openPage("overlay.html", { insideHost: false });
  const glow = page.locator(".play-glow");
  await glow.waitFor({ state: "attached" });
  return glow.evaluate((element, marked) => {
    if (marked) document.documentElement.setAttribute("data-compositing", "software");
    element.setAttribute("data-playing", "true");
    const style = getComputedStyle(element);
    return { transition: style.transitionDuration, animation: style.animationName };
  }, software);
}

describe("play glow in the engine", () => {
  it.each([
    { compositing: "by the GPU", software: false, motion: { transition: "0.2s", animation: "play-glow-breathe" } },
    { compositing: "in software", software: true, motion: { transition: "0s", animation: "none" } },
  ])("fades in and breathes only where compositing is done $compositing", async ({ software, motion }) => {
    expect(await glowMotion(software)).toEqual(motion);
  });
});
