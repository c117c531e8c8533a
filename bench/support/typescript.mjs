import { resolve } from "node:path";
import { pathToFileURL } from "node:url";

export const repositoryRoot = resolve(import.meta.dirname, "../..");

// The game server's TypeScript runner, loaded by its file: its package resolves to the CommonJS
// entry for require, which cannot start the ESM loader this needs.
const runner = await import(pathToFileURL(resolve(repositoryRoot, "game-server/node_modules/tsx/dist/esm/api/index.mjs")).href);

// A TypeScript module of the repository (path from its root) loaded into this plain Node
// process, so a benchmark drives the same bots and desktop helpers the tests use.
export function importTypeScript(path) {
  return runner.tsImport(resolve(repositoryRoot, path), import.meta.url);
}
