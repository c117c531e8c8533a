#!/usr/bin/env node
// Start-up benchmark of the real program; run it on a display:
//   scripts/with-display.sh node bench/startup.mjs [runs]
// Prints, per run and as the median, the time from exec to the main page's first frame with its
// own styles (the page's background colour read back from the window; the page's module script
// runs in the same turn), and the summed PSS of the host and every process it started (web and
// network processes) once the pages have settled. Goals: under 1 s and under 300 MiB.
// The program opens only the main page at start, so the figure with all three pages loaded
// comes from build/bench/three_pages, which builds the three windows from their entries.

import { execFileSync, spawn, spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { performance } from "node:perf_hooks";

const binary = resolve(import.meta.dirname, "../build/pebblewick");
const threePages = resolve(import.meta.dirname, "../build/bench/three_pages");
const pageBackground = "#F6F1E7";
const settleMs = 3000;
const runs = Number(process.argv[2] ?? 5);

const sleep = (ms) => new Promise((wake) => setTimeout(wake, ms));

function mainWindow() {
  const found = spawnSync("xdotool", ["search", "--onlyvisible", "--name", "^Pebblewick$"], { encoding: "utf8" });
  return found.stdout.trim().split("\n").find((line) => line !== "");
}

function pixel(windowId) {
  const probe = spawnSync("import", ["-window", windowId, "-crop", "1x1+40+40", "-depth", "8", "txt:-"], {
    encoding: "utf8",
  });
  return /#[0-9A-F]{6}/i.exec(probe.stdout)?.[0]?.toUpperCase();
}

function descendants(root) {
  const parents = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      parents.set(Number(entry), parent);
    } catch {
      // The process ended while we looked.
    }
  }
  const family = new Set([root]);
  let grown = true;
  while (grown) {
    grown = false;
    for (const [pid, parent] of parents) {
      if (!family.has(pid) && family.has(parent)) {
        family.add(pid);
        grown = true;
      }
    }
  }
  return [...family];
}

function pssKiB(pid) {
  try {
    const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
    return Number(/^Pss:\s+(\d+) kB/m.exec(rollup)?.[1] ?? 0);
  } catch {
    return 0;
  }
}

function processName(pid) {
  try {
    return readFileSync(`/proc/${pid}/comm`, "utf8").trim();
  } catch {
    return "?";
  }
}

async function measure() {
  const home = mkdtempSync(join(tmpdir(), "pebblewick-bench-"));
  const env = {
    ...process.env,
    XDG_CONFIG_HOME: join(home, "config"),
    XDG_DATA_HOME: join(home, "data"),
    XDG_CACHE_HOME: join(home, "cache"),
  };
  const started = performance.now();
  const child = spawn(binary, [], { env, stdio: "ignore" });
  const exited = new Promise((done) => child.on("exit", done));
  try {
    let firstFrameMs;
    for (const deadline = started + 15_000; performance.now() < deadline; await sleep(5)) {
      const windowId = mainWindow();
      if (windowId !== undefined && pixel(windowId) === pageBackground) {
        firstFrameMs = performance.now() - started;
        break;
      }
    }
    if (firstFrameMs === undefined) throw new Error("the main page never showed");
    await sleep(settleMs);
    const family = descendants(child.pid);
    const pss = family.map((pid) => ({ pid, name: processName(pid), kib: pssKiB(pid) }));
    return { firstFrameMs, pss };
  } finally {
    child.kill("SIGTERM");
    await exited;
    rmSync(home, { recursive: true, force: true });
  }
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
