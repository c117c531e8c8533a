import { mkdtemp, rm } from "node:fs/promises";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { createServer, type Plugin } from "vite";

export type PageServer = {
  readonly origin: string;
  close(): Promise<void>;
};

const pagesRoot = resolve(import.meta.dirname, "../..");
const repositoryRoot = resolve(pagesRoot, "..");

// The development variant of the pages' content policy: no eval anywhere, so
// a library that needs it fails here as it would in the desktop host.
export const developmentContentPolicy = [
  "default-src 'self'",
  "script-src 'self' 'unsafe-inline'",
  "style-src 'self' 'unsafe-inline'",
  "img-src 'self' data:",
  "font-src 'self'",
  "connect-src 'self' ws://127.0.0.1:*",
  "object-src 'none'",
  "base-uri 'self'",
  "frame-ancestors 'none'",
].join("; ");

const contentPolicy: Plugin = {
  name: "pebblewick-content-policy",
  configureServer(server) {
    server.middlewares.use((_request, response, next) => {
      response.setHeader("Content-Security-Policy", developmentContentPolicy);
      next();
    });
  },
};

// A development server of the pages on loopback, with a dependency cache of
// its own so that it never races the project's own server over the shared one.
export async function startPageServer(): Promise<PageServer> {
  const cacheDir = await mkdtemp(join(tmpdir(), "pebblewick-vite-"));
  const server = await createServer({
    configFile: resolve(pagesRoot, "vite.config.ts"),
    root: pagesRoot,
    logLevel: "error",
    appType: "mpa",
    cacheDir,
    plugins: [contentPolicy],

    optimizeDeps: { include: ["pixi.js", "pixi.js/unsafe-eval", "zod"] },
    server: {
      host: "127.0.0.1",
      port: 0,
      strictPort: false,
      hmr: false,
      watch: null,
      fs: { allow: [repositoryRoot, cacheDir] },
    },
  });
  await server.listen();
  const { port } = server.httpServer?.address() as AddressInfo;
  return {
    origin: `http://127.0.0.1:${port}`,
    async close() {
      await server.close();
      await rm(cacheDir, { recursive: true, force: true });
    },
  };
}
