import js from "@eslint/js";
import { defineConfig, globalIgnores } from "eslint/config";
import tseslint from "typescript-eslint";

// The server shares the simulation and the records with the pages, never page code.
const pageCode = {
  group: ["**/pages/*", "!**/pages/game", "!**/pages/game/*", "!**/pages/net", "!**/pages/net/*"],
  message: "The game server uses pages/game and pages/net only.",
};
const transport = {
  group: ["socket.io", "socket.io-client", "node:http"],
  message: "rooms/ stays free of sockets and HTTP; realtime/ and rest/ carry its answers.",
};

export default defineConfig(
  globalIgnores(["node_modules/"]),
  js.configs.recommended,
  tseslint.configs.recommended,
  {
    rules: {
      // A leading underscore names what is left unused on purpose.
      "@typescript-eslint/no-unused-vars": ["error", { varsIgnorePattern: "^_" }],
      "no-restricted-imports": ["error", { patterns: [pageCode] }],
    },
  },
  {
    files: ["src/rooms/**"],
    rules: { "no-restricted-imports": ["error", { patterns: [pageCode, transport] }] },
  },
);
