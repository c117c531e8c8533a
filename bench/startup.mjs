#!/usr/bin/env node
// Start-up benchmark of the real program; run it on a display:
//   scripts/with-display.sh node bench/startup.mjs [runs]
// Prints, per run and as the median, the time from exec to the main page's first frame with its
// own styles (the page's background colour read back from the window), the time until the home
// screen is drawn (the rail's colour at its foot, which only the rendered page has), and the
// summed PSS of the host and every process it started (web and network processes) once the
// pages have settled. Goals: under 1 s and under 300 MiB.
// Every run is traced (PEBBLEWICK_TRACE=1): for the run with the median first frame it
// prints the timeline from exec on, of the host's steps, the pages' marks, paints and load events
// and what the benchmark saw, then what the main page loaded before its first render and the CPU
// each thread had used by the first frame.
// With PEBBLEWICK_COMPARE_BINARY naming another build of the program, the runs alternate between
// this build and that one, so that load from elsewhere on the machine falls on both alike.
// The program opens only the main page at start, so the figure with all three pages loaded
// comes from build/bench/three_pages, which builds the three windows from their entries.

import { execFileSync, spawnSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { performance } from "node:perf_hooks";
import { sleep, visibleWindowTitled, waitUntil } from "./support/desktop.mjs";
import { clockTicksPerSecond, family, namedFamily, readProcesses } from "./support/processes.mjs";
import { binary, withProgram } from "./support/program.mjs";
import { formatTimeline, loadedBeforeFirstRender, startupSteps } from "./support/startupTimeline.mjs";
import { markRecorder, steadyNow, traceEnvironment } from "./support/traceMarks.mjs";

const threePages = resolve(import.meta.dirname, "../build/bench/three_pages");
// The light scheme's page background, read in the header's empty stretch right of the title: the
// rail's top corner now holds the character's portrait.
const pageBackground = { x: 400, y: 10, colour: "#F2F8F6" };
// The rail's own background, below its buttons: there only once the page has rendered its shell.
const homeScreen = { x: 8, y: 580, colour: "#EAF4EF" };
const settleMs = 3000;
const runs = Number(process.argv[2] ?? 5);
const builds = [{ label: "this build", binary }];
if (process.env.PEBBLEWICK_COMPARE_BINARY) builds.push({ label: "compared build", binary: process.env.PEBBLEWICK_COMPARE_BINARY });

function pixel(windowId, { x, y }) {
  const probe = spawnSync("import", ["-window", windowId, "-crop", `1x1+${x}+${y}`, "-depth", "8", "txt:-"], {
    encoding: "utf8",
  });
  return /#[0-9A-F]{6}/i.exec(probe.stdout)?.[0]?.toUpperCase();
}

function shows(probe) {
  const windowId = visibleWindowTitled("Pebblewick");
  return windowId !== undefined && pixel(windowId, probe) === probe.colour;
}

function pssKiB(pid) {
  try {
    const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
    return Number(/^Pss:\s+(\d+) kB/m.exec(rollup)?.[1] ?? 0);
  } catch {
    return 0;
  }
}

async function measure(build) {
  const recorder = markRecorder();
  return withProgram(
    async ({ pid, startedMs }) => {
      const execAt = steadyNow() - (performance.now() - startedMs);
      await waitUntil(() => shows(pageBackground), { withinMs: 15_000, everyMs: 5, failure: "the main page never showed" });
      const firstFrameMs = performance.now() - startedMs;
      recorder.note("first frame on screen (the page's background)");
      const cpuAtFirstFrame = namedFamily(pid);
      await waitUntil(() => shows(homeScreen), { withinMs: 15_000, everyMs: 5, failure: "the home screen never showed" });
      const homeScreenMs = performance.now() - startedMs;
      recorder.note("home screen drawn (the rail)");
      await sleep(settleMs);
      const pss = [...family(readProcesses(), pid)].map(([member, { name }]) => ({ name, kib: pssKiB(member) }));
      return { firstFrameMs, homeScreenMs, pss, marks: recorder.marks, cpuAtFirstFrame, execAt };
    },
    () => {},
    { binary: build.binary, env: traceEnvironment, onOutput: recorder.onLine },
  );
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function cpuText(named) {
  return [...named]
    .map(([name, { threads }]) => {
      const busy = [...threads].filter(([, ticks]) => ticks > 0).sort((a, b) => b[1] - a[1]);
      const parts = busy.map(([thread, ticks]) => `${thread} ${((ticks / clockTicksPerSecond) * 1000).toFixed(0)}`);
      return `  ${name}: ${parts.join(", ")}`;
    })
    .join("\n");
}

for (const build of builds) execFileSync("test", ["-x", build.binary]);
const results = new Map(builds.map((build) => [build.label, []]));
for (let run = 1; run <= runs; run += 1) {
  for (const build of run % 2 === 1 ? builds : [...builds].reverse()) {
    const result = await measure(build);
    const totalMiB = result.pss.reduce((sum, process) => sum + process.kib, 0) / 1024;
    const parts = result.pss.map((process) => `${process.name} ${(process.kib / 1024).toFixed(1)}`).join(", ");
    const load = readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");
    const who = builds.length > 1 ? `${build.label} ` : "";
    console.log(
      `run ${run}: ${who}first frame ${result.firstFrameMs.toFixed(0)} ms, home screen ${result.homeScreenMs.toFixed(0)} ms, ` +
        `PSS ${totalMiB.toFixed(1)} MiB (${parts}); load average ${load}`,
    );
    results.get(build.label).push({ ...result, totalMiB });
  }
}
for (const [label, measured] of results) {
  const who = builds.length > 1 ? `${label}: ` : "";
  console.log(
    `median: ${who}exec to main page ${median(measured.map((r) => r.firstFrameMs)).toFixed(0)} ms (goal < 1000), ` +
      `home screen ${median(measured.map((r) => r.homeScreenMs)).toFixed(0)} ms, ` +
      `PSS ${median(measured.map((r) => r.totalMiB)).toFixed(1)} MiB (goal < 300)`,
  );
}

const own = results.get("this build");
const middle = median(own.map((r) => r.firstFrameMs));
const shown = own.find((r) => r.firstFrameMs === middle);
const steps = startupSteps(shown.marks);
console.log(`\ntimeline of this build's median run (ms after exec):\n${formatTimeline(steps, shown.execAt)}`);
console.log(`\nthe main page before its first render: ${loadedBeforeFirstRender(steps)}`);
console.log(`CPU used by the first frame, ms per thread:\n${cpuText(shown.cpuAtFirstFrame)}`);

const loaded = spawnSync(threePages, [], { encoding: "utf8", timeout: 60_000 });
console.log(loaded.stdout?.trim() || `three_pages failed: ${(loaded.stderr ?? loaded.error?.message ?? "").trim().split("\n").pop()}`);
