import { readFileSync } from "node:fs";
import { resolve } from "node:path";

// The game server's origin is one build-time setting shared with the host's content policy,
// so the pages and the policy can never disagree about it.
export function serverOrigin(): string {
  const fromEnvironment = process.env["PEBBLEWICK_SERVER_ORIGIN"];
  if (fromEnvironment !== undefined && fromEnvironment !== "") return fromEnvironment;
  return readFileSync(resolve(import.meta.dirname, "../config/server-origin"), "utf8").trim();
}
