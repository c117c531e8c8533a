import { createRequire } from "node:module";

// pngjs comes from the pages workspace, so the generator needs no install of its own.
const require = createRequire(new URL("../../pages/package.json", import.meta.url));
const { PNG } = require("pngjs");

// Fixed filter and compression settings keep a rerun byte-identical.
export function encodePng({ width, height, data }) {
  return PNG.sync.write({ width, height, data }, { colorType: 6, inputHasAlpha: true, deflateLevel: 9, deflateStrategy: 3, filterType: 4 });
}

export function decodePng(bytes) {
  return PNG.sync.read(bytes);
}
