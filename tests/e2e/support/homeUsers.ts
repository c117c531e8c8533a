import { readdirSync, readFileSync } from "node:fs";

// The processes still running with this home in their environment: the program and WebKit's
// web and network processes, which inherit it and may write caches for a moment after the
// program itself has exited.
export function processesUsingHome(homeCacheFolder: string): number[] {
  const marker = `XDG_CACHE_HOME=${homeCacheFolder}\0`;
  return readdirSync("/proc")
    .filter((entry) => /^\d+$/.test(entry))
    .map(Number)
    .filter((pid) => pid !== process.pid && isRunning(pid) && environmentOf(pid).includes(marker));
}

function environmentOf(pid: number): string {
  try {
    return readFileSync(`/proc/${pid}/environ`, "latin1");
  } catch {
    return "";
  }
}

function isRunning(pid: number): boolean {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    // The state follows the parenthesised command name; a zombie writes nothing any more.
    return stat.charAt(stat.lastIndexOf(")") + 2) !== "Z";
  } catch {
    return false;
  }
}
