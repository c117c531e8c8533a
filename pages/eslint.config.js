import js from "@eslint/js";
import { defineConfig, globalIgnores } from "eslint/config";
import { createTypeScriptImportResolver } from "eslint-import-resolver-typescript";
import { importX } from "eslint-plugin-import-x";
import tseslint from "typescript-eslint";

// Each page folder and the folders it may import. A folder never imports one above it, so the
// simulation can run without a page and drawing code never reaches into the host bridge.
const layers = {
  game: [],
  scene: ["game"],
  renderer: ["game", "scene"],
  host: ["game"],
  net: ["game"],
  overlay: ["game", "scene", "renderer", "host"],
  main: ["game", "scene", "renderer", "host", "net"],
  chat: ["game", "scene", "renderer", "host"],
};
const folders = [...Object.keys(layers), "testing"];

function layerZones(testingAllowed) {
  return Object.entries(layers).map(([folder, allowed]) => ({
    target: `./${folder}`,
    from: folders
      .filter((other) => other !== folder && !allowed.includes(other))
      .filter((other) => !(testingAllowed && other === "testing"))
      .map((other) => `./${other}`),
    message: `${folder}/ may import ${allowed.length === 0 ? "no other page folder" : `only ${allowed.map((other) => `${other}/`).join(", ")}`}.`,
  }));
}

const pixiOnlyWhereDrawn = {
  group: ["pixi.js", "pixi.js/*"],
  message: "pixi.js belongs in renderer/ and the page folders.",
};
const noPageFramework = {
  group: ["react", "react/*", "react-dom", "react-dom/*", "@testing-library/*", "happy-dom"],
  message: "The simulation, the scene model and the server client stay free of React and the DOM.",
};

const testFiles = ["**/*.test.ts", "**/*.test.tsx", "**/testing/**"];

export default defineConfig(
  globalIgnores(["dist/", "node_modules/"]),
  js.configs.recommended,
  tseslint.configs.recommended,
  {
    plugins: { "import-x": importX },
    settings: {
      // Without these the cycle check cannot read the TypeScript files it follows.
      "import-x/extensions": [".ts", ".tsx", ".js"],
      "import-x/parsers": { "@typescript-eslint/parser": [".ts", ".tsx"] },
      "import-x/resolver-next": [createTypeScriptImportResolver({ project: `${import.meta.dirname}/tsconfig.json` })],
    },
    rules: {
      // A leading underscore names what is left unused on purpose: a key dropped by a rest
      // pattern, a loop that only counts.
      "@typescript-eslint/no-unused-vars": ["error", { varsIgnorePattern: "^_" }],
      "import-x/no-restricted-paths": ["error", { basePath: import.meta.dirname, zones: layerZones(false) }],
      "import-x/no-cycle": ["error", { includeTypes: true }],
    },
  },
  {
    files: testFiles,
    rules: {
      "import-x/no-restricted-paths": ["error", { basePath: import.meta.dirname, zones: layerZones(true) }],
    },
  },
  {
    files: ["game/**", "scene/**", "net/**"],
    rules: { "no-restricted-imports": ["error", { patterns: [pixiOnlyWhereDrawn, noPageFramework] }] },
  },
  {
    files: ["host/**"],
    rules: { "no-restricted-imports": ["error", { patterns: [pixiOnlyWhereDrawn] }] },
  },
);
