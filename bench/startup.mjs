#!/usr/bin/env node
// Start-up benchmark of the real program; run it on a display:
//   scripts/with-display.sh node bench/startup.mjs [runs]
// Prints, per run and as the median, the time from exec to the main page's first frame with its
// own styles (the page's background colour read back from the window; the page's module script
// runs in the same turn), and the summed PSS of the host and every process it started (web and
// network processes) once the pages have settled. Goals: under 1 s and under 300 MiB.
// The program opens only the main page at start, so the figure with all three pages loaded
// comes from build/bench/three_pages, which builds the three windows from their entries.

import { execFileSync, spawnSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { performance } from "node:perf_hooks";
import { sleep, visibleWindowTitled, waitUntil } from "./support/desktop.mjs";
import { family, readProcesses } from "./support/processes.mjs";
import { binary, withProgram } from "./support/program.mjs";

const threePages = resolve(import.meta.dirname, "../build/bench/three_pages");
// The light scheme's page background, read in the header's empty stretch right of the title: the
// rail's top corner now holds the character's portrait.
const pageBackground = "#F2F8F6";
const settleMs = 3000;
const runs = Number(process.argv[2] ?? 5);

function pixel(windowId) {
  const probe = spawnSync("import", ["-window", windowId, "-crop", "1x1+400+10", "-depth", "8", "txt:-"], {
    encoding: "utf8",
  });
  return /#[0-9A-F]{6}/i.exec(probe.stdout)?.[0]?.toUpperCase();
}

function mainPageShown() {
  const windowId = visibleWindowTitled("Pebblewick");
  return windowId !== undefined && pixel(windowId) === pageBackground;
}

function pssKiB(pid) {
  try {
    const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
    return Number(/^Pss:\s+(\d+) kB/m.exec(rollup)?.[1] ?? 0);
  } catch {
    return 0;
  }
}

async function measure() {
  return withProgram(async ({ pid, startedMs }) => {
    await waitUntil(mainPageShown, { withinMs: 15_000, everyMs: 5, failure: "the main page never showed" });
    const firstFrameMs = performance.now() - startedMs;
    await sleep(settleMs);
    const pss = [...family(readProcesses(), pid)].map(([member, { name }]) => ({ name, kib: pssKiB(member) }));
    return { firstFrameMs, pss };
  });
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

execFileSync("test", ["-x", binary]);
const results = [];
for (let run = 1; run <= runs; run += 1) {
  const result = await measure();
  const totalMiB = result.pss.reduce((sum, process) => sum + process.kib, 0) / 1024;
  const parts = result.pss.map((process) => `${process.name} ${(process.kib / 1024).toFixed(1)}`).join(", ");
  console.log(`run ${run}: first frame ${result.firstFrameMs.toFixed(0)} ms, PSS ${totalMiB.toFixed(1)} MiB (${parts})`);
  results.push({ firstFrameMs: result.firstFrameMs, totalMiB });
}
console.log(
  `median: exec to main page ${median(results.map((r) => r.firstFrameMs)).toFixed(0)} ms (goal < 1000), ` +
    `PSS ${median(results.map((r) => r.totalMiB)).toFixed(1)} MiB (goal < 300)`,
);

const loaded = spawnSync(threePages, [], { encoding: "utf8", timeout: 60_000 });
console.log(loaded.stdout.trim() || `three_pages failed: ${loaded.stderr.trim().split("\n").pop()}`);
