import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { processesUsingHome } from "./homeUsers";
import { becomesTrue } from "./poll";

// Each test gets XDG folders of its own, so no test sees another's preferences, instance lock or
// web caches.
export function makeTemporaryHome(): string {
  return mkdtempSync(join(tmpdir(), "pebblewick-e2e-"));
}

// Waits until nothing runs in the home any more, so no late write refills a folder being removed.
export async function removeTemporaryHome(home: string): Promise<void> {
  await becomesTrue(() => processesUsingHome(cacheFolder(home)).length === 0, 15_000, 100);
  rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
}

export function environmentIn(home: string): NodeJS.ProcessEnv {
  return {
    ...process.env,
    XDG_CONFIG_HOME: join(home, "config"),
    XDG_DATA_HOME: join(home, "data"),
    XDG_CACHE_HOME: cacheFolder(home),
  };
}

function cacheFolder(home: string): string {
  return join(home, "cache");
}
