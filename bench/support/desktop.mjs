import { spawnSync } from "node:child_process";

export const sleep = (ms) => new Promise((wake) => setTimeout(wake, ms));

// The desktop shows a start-up's results only when it gets to it, so the benchmarks retry their
// check until a deadline and fail with the given reason after it.
export async function waitUntil(condition, { withinMs, everyMs, failure }) {
  const deadline = Date.now() + withinMs;
  while (!condition()) {
    if (Date.now() > deadline) throw new Error(failure);
    await sleep(everyMs);
  }
}

export function visibleWindowTitled(title) {
  const found = spawnSync("xdotool", ["search", "--onlyvisible", "--name", `^${title}$`], { encoding: "utf8" });
  return found.stdout.trim().split("\n").find((line) => line !== "");
}
