import { resolve } from "node:path";
import { defineConfig } from "vitest/config";

// The server validates with the pages' own record schemas, so it must use the pages' zod:
// schemas of two zod copies cannot be composed.
export default defineConfig({
  resolve: { alias: { zod: resolve(import.meta.dirname, "../pages/node_modules/zod") } },
  test: {
    include: ["test/**/*.test.ts"],
    environment: "node",
    testTimeout: 20_000,
  },
});
