import { resolve } from "node:path";
import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { serverOrigin } from "./server-origin.ts";

const pagesRoot = import.meta.dirname;

export default defineConfig({
  root: pagesRoot,
  base: "/",
  publicDir: resolve(pagesRoot, "../assets/public"),
  plugins: [react(), tailwindcss()],
  define: {
    __SERVER_ORIGIN__: JSON.stringify(serverOrigin()),
  },
  build: {
    outDir: resolve(pagesRoot, "dist"),
    emptyOutDir: true,
    // Every sheet must stay a separate hashed file: the content policy and the
    // renderer's own image loading both expect real URLs, never data: inlines.
    assetsInlineLimit: 0,
    // The pages load from the program's own embedded files, never over a network, so the
    // renderer's large entry chunk costs no download time.
    chunkSizeWarningLimit: 1024,
    rollupOptions: {
      input: {
        main: resolve(pagesRoot, "index.html"),
        overlay: resolve(pagesRoot, "overlay.html"),
        chat: resolve(pagesRoot, "chat.html"),
      },
    },
  },
  test: {
    projects: [
      {
        extends: true,
        test: {
          name: "unit",
          include: ["**/*.test.ts", "**/*.test.tsx"],
          exclude: ["**/*.engine.test.ts", "node_modules/**", "dist/**"],
          environment: "node",
          // The unit layer runs beside the sanitizer builds: a property test over a few hundred
          // worlds or records takes well under a second alone and several on a loaded machine.
          testTimeout: 30_000,
        },
      },
      {
        extends: true,
        test: {
          name: "engine",
          include: ["**/*.engine.test.ts"],
          exclude: ["node_modules/**", "dist/**"],
          environment: "node",
          testTimeout: 60_000,
          hookTimeout: 120_000,
          fileParallelism: false,
        },
      },
      {
        extends: true,
        test: {
          name: "e2e",
          dir: resolve(pagesRoot, "../tests/e2e"),
          include: ["**/*.e2e.test.ts"],
          environment: "node",
          testTimeout: 120_000,
          hookTimeout: 120_000,
          fileParallelism: false,
        },
      },
    ],
  },
});
