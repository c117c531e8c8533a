import { createRequire } from "node:module";
import { join, resolve } from "node:path";

// The pages' build tools are installed with the pages, not at the repository's root.
export const pagesRoot = resolve(import.meta.dirname, "../../pages");
export const vite = createRequire(join(pagesRoot, "package.json"))("vite");
