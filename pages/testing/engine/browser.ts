import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium, type Browser, type BrowserContext } from "playwright-core";

export type EngineBrowser = {
  readonly context: BrowserContext;
  close(): Promise<void>;
};

// Debian's chromium draws WebGL in software (SwiftShader through ANGLE); the
// rest keeps the browser from reaching the network on its own.
export const chromiumArgs = [
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--use-angle=swiftshader",
  "--enable-unsafe-swiftshader",
];

const launchOptions = { executablePath: "/usr/bin/chromium", headless: true, args: chromiumArgs };

// For tests that open contexts of their own; each launch gets a fresh temporary profile.
export function launchChromium(): Promise<Browser> {
  return chromium.launch(launchOptions);
}

export async function launchEngineBrowser(): Promise<EngineBrowser> {
  const profile = await mkdtemp(join(tmpdir(), "pebblewick-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    ...launchOptions,
    viewport: { width: 1280, height: 720 },
    deviceScaleFactor: 1,
  });
  return {
    context,
    async close() {
      await context.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}
