import { launchEngineBrowser, type EngineBrowser } from "./browser";
import { openEnginePage, type EnginePage, type OpenPageOptions } from "./enginePage";
import { startPageServer, type PageServer } from "./pageServer";

export type EngineSession = {
  open(path: string, options?: OpenPageOptions): Promise<EnginePage>;
  close(): Promise<void>;
};

// One page server and one browser for a whole test file; each test opens its
// own page, so no state leaks between tests through a document.
export async function startEngineSession(): Promise<EngineSession> {
  const server: PageServer = await startPageServer();
  let browser: EngineBrowser;
  try {
    browser = await launchEngineBrowser();
  } catch (error) {
    await server.close();
    throw error;
  }
  return {
    open: (path, options) => openEnginePage(browser, server, path, options),
    async close() {
      await browser.close();
      await server.close();
    },
  };
}
