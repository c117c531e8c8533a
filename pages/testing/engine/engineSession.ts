import { afterAll, afterEach, beforeAll } from "vitest";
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

// A session for the calling test file; every page it opens is closed after its test.
export function useEngineSession(): (path: string, options?: OpenPageOptions) => Promise<EnginePage> {
  let session: EngineSession | undefined;
  const opened: EnginePage[] = [];
  beforeAll(async () => {
    session = await startEngineSession();
  });
  afterEach(async () => {
    await Promise.all(opened.splice(0).map((page) => page.close()));
  });
  afterAll(async () => {
    await session?.close();
  });
  return async (path, options) => {
    if (session === undefined) throw new Error("The engine session has not started");
    const page = await session.open(path, options);
    opened.push(page);
    return page;
  };
}
