import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

// Each test gets XDG folders of its own, so no test sees another's preferences, instance lock or
// web caches.
export function makeTemporaryHome(): string {
  return mkdtempSync(join(tmpdir(), "pebblewick-e2e-"));
}

export function removeTemporaryHome(home: string): void {
  // WebKit's helper processes may still write their caches for a moment after the program
  // has exited; retrying waits them out instead of failing on a folder that filled again.
  rmSync(home, { recursive: true, force: true, maxRetries: 30, retryDelay: 100 });
}

export function environmentIn(home: string): NodeJS.ProcessEnv {
  return {
    ...process.env,
    XDG_CONFIG_HOME: join(home, "config"),
    XDG_DATA_HOME: join(home, "data"),
    XDG_CACHE_HOME: join(home, "cache"),
    // Every test starts with an empty cache, so Mesa's shader cache only costs writes that
    // WebKit's helper processes may still be making after the program has ended.
    MESA_SHADER_CACHE_DISABLE: "true",
  };
}
