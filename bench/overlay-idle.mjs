#!/usr/bin/env node
// CPU cost of the whole program idle on the desktop: the overlay shown with its two local
// characters and nothing moving. Run it on a virtual desktop:
//   scripts/with-display.sh node bench/overlay-idle.mjs [seconds]
// Two cases: reduced effects on (the preference file holds "1"), and off (the idle animations
// turn a frame every 220 ms and the overlay draws only then). Prints the CPU of the host and of
// every process it started (the web and network processes) as a share of one core. Goal: under
// 1 % with reduced effects on.

import { sleep, visibleWindowTitled, waitUntil } from "./support/desktop.mjs";
import { clockTicksPerSecond, family, readProcesses } from "./support/processes.mjs";
import { withProgram, writeReducedEffects } from "./support/program.mjs";

const measureSeconds = Number(process.argv[2] ?? 10);
// The overlay's renderer loads its sheets and draws its first frames before the world is still,
// and the main page's scrollbar shows and fades out as the page's height settles, some 2–5 s
// after the overlay appears (later on a loaded machine): none of that is idle.
const settleMs = 10_000;
const goalShare = 0.01;

// CPU ticks (user + system) of root and every process below it, by name.
function cpuTicksByName(root) {
  const byName = new Map();
  for (const { name, cpuTicks } of family(readProcesses(), root).values()) {
    byName.set(name, (byName.get(name) ?? 0) + cpuTicks);
  }
  return byName;
}

async function measure(reduced) {
  return withProgram(async ({ pid }) => {
    await waitUntil(() => visibleWindowTitled("Pebblewick Overlay") !== undefined, {
      withinMs: 15_000,
      everyMs: 100,
      failure: "the overlay did not appear within 15 s",
    });
    await sleep(settleMs);
    const before = cpuTicksByName(pid);
    await sleep(measureSeconds * 1000);
    const after = cpuTicksByName(pid);
    const shares = new Map();
    for (const [name, ticks] of after) {
      shares.set(name, (ticks - (before.get(name) ?? 0)) / clockTicksPerSecond / measureSeconds);
    }
    return shares;
  }, writeReducedEffects(reduced));
}

const percent = (share) => `${(share * 100).toFixed(2)} %`;

let failed = false;
for (const reduced of [true, false]) {
  const shares = await measure(reduced);
  const total = [...shares.values()].reduce((sum, share) => sum + share, 0);
  console.log(`reduced effects ${reduced ? "on" : "off"}: ${percent(total)} of a core over ${measureSeconds} s`);
  for (const [name, share] of shares) console.log(`  ${name}: ${percent(share)}`);
  if (reduced && total >= goalShare) {
    console.log(`  above the goal of ${percent(goalShare)}`);
    failed = true;
  }
}
process.exitCode = failed ? 1 : 0;
