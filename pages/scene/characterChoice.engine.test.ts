import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer, type Server } from "node:http";
import { tmpdir } from "node:os";
import { extname, join, resolve } from "node:path";
import type { Browser } from "playwright-core";
import { build } from "vite";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium } from "../testing/engine/browser";

const pagesRoot = resolve(import.meta.dirname, "..");
let workDir = "";
let server: Server;
let browser: Browser;
let origin = "";

// Both pages run the real module; each records what its own subscription hears.
const entry = `
import { subscribeCharacterChoice, writeCharacterChoice } from ${JSON.stringify(resolve(pagesRoot, "scene/characterChoice.ts"))};
import { characterRoster } from ${JSON.stringify(resolve(pagesRoot, "renderer/roster.ts"))};
window.heard = [];
subscribeCharacterChoice((skin) => window.heard.push(skin));
window.choose = (skin) => writeCharacterChoice(skin);
window.sheetUrl = characterRoster.mochi.image;
`;

const page = (name: string) =>
  `<!doctype html><html><head><meta charset="utf-8"><title>${name}</title>` +
  `<script type="module" src="./entry.ts"></script></head><body></body></html>`;

const types: Record<string, string> = { ".html": "text/html", ".js": "text/javascript", ".png": "image/png" };

beforeAll(async () => {
  workDir = mkdtempSync(join(tmpdir(), "character-choice-"));
  writeFileSync(join(workDir, "entry.ts"), entry);
  writeFileSync(join(workDir, "main.html"), page("main"));
  writeFileSync(join(workDir, "overlay.html"), page("overlay"));
  await build({
    configFile: false,
    logLevel: "silent",
    root: workDir,
    build: {
      outDir: join(workDir, "dist"),
      assetsInlineLimit: 0,
      rollupOptions: { input: { main: join(workDir, "main.html"), overlay: join(workDir, "overlay.html") } },
    },
  });
  server = createServer((request, response) => {
    const path = join(workDir, "dist", new URL(request.url ?? "/", "http://x").pathname);
    try {
      const body = readFileSync(path);
      response.writeHead(200, { "content-type": types[extname(path)] ?? "application/octet-stream" });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise<void>((ready) => server.listen(0, "127.0.0.1", ready));
  const address = server.address();
  if (address === null || typeof address === "string") throw new Error("no server address");
  origin = `http://127.0.0.1:${address.port}`;
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await new Promise((done) => server?.close(done));
  rmSync(workDir, { recursive: true, force: true });
});

describe("chosen character across pages", () => {
  it("reaches the other page of the origin and not the writer's own subscriber", async () => {
    const context = await browser.newContext();
    const main = await context.newPage();
    const overlay = await context.newPage();
    await main.goto(`${origin}/main.html`);
    await overlay.goto(`${origin}/overlay.html`);
    await main.waitForFunction(() => Array.isArray(window.heard));
    await overlay.waitForFunction(() => Array.isArray(window.heard));

    await main.evaluate(() => window.choose("coral"));
    await overlay.waitForFunction(() => window.heard.includes("coral"));
    // A write back the other way proves the main page listens, so its list is final.
    await overlay.evaluate(() => window.choose("lumi"));
    await main.waitForFunction(() => window.heard.includes("lumi"));

    expect(await main.evaluate(() => window.heard)).toEqual(["mochi", "lumi"]);
    expect(await overlay.evaluate(() => window.heard)).toEqual(["mochi", "coral"]);
    await context.close();
  });

  it("serves each sheet under its hashed name", async () => {
    const context = await browser.newContext();
    const main = await context.newPage();
    await main.goto(`${origin}/main.html`);
    const url = await main.evaluate(() => window.sheetUrl);
    expect(url).toMatch(/^\/assets\/mochi-v2-[\w-]+\.png$/);
    const size = await main.evaluate(async (src) => {
      const image = new Image();
      image.src = src;
      await image.decode();
      return [image.naturalWidth, image.naturalHeight];
    }, url);
    expect(size).toEqual([1254, 1254]);
    await context.close();
  });
});

declare global {
  interface Window {
    heard: string[];
    choose: (skin: string) => void;
    sheetUrl: string;
  }
}
