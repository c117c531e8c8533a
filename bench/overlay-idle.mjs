#!/usr/bin/env node
// CPU cost of the whole program idle on the desktop: the overlay shown with its two local
// characters and nothing moving. Run it on a virtual desktop:
//   scripts/with-display.sh node bench/overlay-idle.mjs [seconds]
// Two cases: reduced effects on (the preference file holds "1"), and off (the idle animations
// run at 30 frames per second). Prints the CPU of the host and of every process it started (the
// web and network processes) as a share of one core. Goal: under 1 % with reduced effects on.

import { spawn, spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

const binary = resolve(import.meta.dirname, "../build/pebblewick");
const clockTicksPerSecond = Number(spawnSync("getconf", ["CLK_TCK"], { encoding: "utf8" }).stdout.trim() || 100);
const measureSeconds = Number(process.argv[2] ?? 10);
// The overlay's renderer loads its sheets and draws its first frames before the world is still.
const settleMs = 5000;
const goalShare = 0.01;

const sleep = (ms) => new Promise((wake) => setTimeout(wake, ms));

function overlayShown() {
  return spawnSync("xdotool", ["search", "--onlyvisible", "--name", "^Pebblewick Overlay$"]).status === 0;
}

// CPU ticks (user + system) of every process below root, by name.
function cpuTicks(root) {
  const table = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const name = stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      table.set(Number(entry), { parent: Number(fields[1]), name, cpu: Number(fields[11]) + Number(fields[12]) });
    } catch {
      // The process ended while the table was read.
    }
  }
  const family = new Map([[root, table.get(root)]]);
  let grown = true;
  while (grown) {
    grown = false;
    for (const [pid, entry] of table) {
      if (!family.has(pid) && family.has(entry.parent)) {
        family.set(pid, entry);
        grown = true;
      }
    }
  }
  const byName = new Map();
  for (const entry of family.values()) {
    if (entry === undefined) continue;
    byName.set(entry.name, (byName.get(entry.name) ?? 0) + entry.cpu);
  }
  return byName;
}

async function measure(reduced) {
  const home = mkdtempSync(join(tmpdir(), "pebblewick-idle-"));
  const config = join(home, "config");
  mkdirSync(join(config, "dev.pebblewick.app"), { recursive: true });
  writeFileSync(join(config, "dev.pebblewick.app", "reduced-effects"), reduced ? "1\n" : "0\n");
  const program = spawn(binary, [], {
    env: { ...process.env, XDG_CONFIG_HOME: config, XDG_DATA_HOME: join(home, "data"), XDG_CACHE_HOME: join(home, "cache") },
    stdio: "ignore",
  });
  try {
    const deadline = Date.now() + 15_000;
    while (!overlayShown()) {
      if (Date.now() > deadline) throw new Error("the overlay did not appear within 15 s");
      await sleep(100);
    }
    await sleep(settleMs);
    const before = cpuTicks(program.pid);
    await sleep(measureSeconds * 1000);
    const after = cpuTicks(program.pid);
    const shares = new Map();
    for (const [name, ticks] of after) {
      shares.set(name, (ticks - (before.get(name) ?? 0)) / clockTicksPerSecond / measureSeconds);
    }
    return shares;
  } finally {
    program.kill("SIGTERM");
    await new Promise((done) => program.on("exit", done));
    rmSync(home, { recursive: true, force: true });
  }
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
