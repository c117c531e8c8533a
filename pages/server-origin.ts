import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { checkServerOrigin } from "./net/checkServerOrigin.ts";

// The game server's origin is one build-time setting shared with the host's content policy,
// so the pages and the policy can never disagree about it. A bad origin fails the build, long
// before the page's own check would stop it at load.
export function serverOrigin(): string {
  const fromEnvironment = process.env["PEBBLEWICK_SERVER_ORIGIN"];
  if (fromEnvironment !== undefined && fromEnvironment !== "") return checkServerOrigin(fromEnvironment);
  return checkServerOrigin(readFileSync(resolve(import.meta.dirname, "../config/server-origin"), "utf8").trim());
}
