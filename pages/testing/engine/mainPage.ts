import type { EnginePage, OpenPageOptions } from "./enginePage";

const defaultControlsWire = ["ArrowUp", "ArrowLeft", "ArrowDown", "ArrowRight", "KeyZ", "KeyX", "Ctrl+Shift+KeyG"];

export type ColourScheme = "light" | "dark";

export type MainPageOptions = { width?: number; height?: number; scheme?: ColourScheme };

type OpenPage = (path: string, options?: OpenPageOptions) => Promise<EnginePage>;

// The main page inside a host whose answers let play start: the state a user sees most.
export async function openMainPage(
  openPage: OpenPage,
  { width = 800, height = 600, scheme = "light" }: MainPageOptions = {},
): Promise<EnginePage> {
  // A blank page first, so the host answers before the main page asks anything.
  const page = await openPage("testing/engine/pages/blank.html");
  await page.page.setViewportSize({ width, height });
  await page.page.emulateMedia({ colorScheme: scheme });
  page.host?.answer("local_available", () => true);
  page.host?.answer("local_controls", () => [defaultControlsWire, "registered"]);
  page.host?.answer("focus_read", () => false);
  page.host?.answer("plugin:deep-link|get_current", () => null);
  await page.page.goto(new URL("/index.html", page.page.url()).href);
  await page.page.getByText("캐릭터를 드래그해 옮길 수 있어요.").waitFor();
  await page.page.evaluate(() => document.fonts.ready);
  return page;
}
