import type { ConsoleMessage, Page } from "playwright-core";
import type { EngineBrowser } from "./browser";
import { installEngineHost, type EngineHost } from "./engineHost";
import type { PageServer } from "./pageServer";

export type EnginePage = {
  readonly page: Page;
  // Undefined for a page opened outside the host.
  readonly host: EngineHost | undefined;
  // Texts the page wrote to its console as errors, with their arguments.
  readonly consoleErrors: string[];
  close(): Promise<void>;
};

export type OpenPageOptions = {
  // Whether the page finds a (fake) host interface; default true.
  insideHost?: boolean;
};

export async function openEnginePage(
  browser: EngineBrowser,
  server: PageServer,
  path: string,
  options: OpenPageOptions = {},
): Promise<EnginePage> {
  const page = await browser.context.newPage();
  const host = options.insideHost === false ? undefined : await installEngineHost(page);
  const consoleErrors: string[] = [];
  const onConsole = (message: ConsoleMessage): void => {
    if (message.type() === "error") consoleErrors.push(message.text());
  };
  page.on("console", onConsole);
  page.on("pageerror", (error) => consoleErrors.push(`pageerror: ${error.message}`));
  await page.goto(`${server.origin}/${path.replace(/^\//, "")}`);
  return {
    page,
    host,
    consoleErrors,
    async close() {
      await page.close();
    },
  };
}
