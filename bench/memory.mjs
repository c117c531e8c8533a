#!/usr/bin/env node
// Memory and idle CPU of the whole program with the overlay shown, in every configuration worth
// comparing, in one run. Run it on a virtual desktop:
//   scripts/with-display.sh node bench/memory.mjs [seconds] [rounds] [NAME=VALUE ...]
// Configurations: reduced effects on and off, each with this build, with this build under each
// NAME=VALUE added to its environment, and, when PEBBLEWICK_COMPARE_BINARY names another build
// of the program, with that one. Rounds run
// the configurations in turn, so that load from elsewhere on the machine falls on all of them
// alike; figures are medians over the rounds. Per configuration it prints the PSS of the host
// and of each process it started, and their private memory, which other WebKit programs on the
// machine do not share out; the CPU share of a core while nothing moves, per process and per
// thread, with the virtual display's X server and compositor beside them; and where each
// process's memory goes, from /proc/PID/smaps grouped by mapping kind.
// Goals: host and web processes under 300 MiB; two idle characters under 10 % of a core,
// reduced effects under 1 %. The figure with all three pages loaded comes from
// build/bench/three_pages, run at the end.

import { spawnSync } from "node:child_process";
import { resolve } from "node:path";
import { pssByKind, pssRollup } from "./support/memoryMaps.mjs";
import { sleep, visibleWindowTitled, waitUntil } from "./support/desktop.mjs";
import { clockTicksPerSecond, namedFamily, serverTicks } from "./support/processes.mjs";
import { binary, withProgram, writeReducedEffects } from "./support/program.mjs";

const measureSeconds = Number(process.argv[2] ?? 10);
const rounds = Number(process.argv[3] ?? 3);
// The overlay loads its sheets and draws its first frames before the world is still, and the
// main page's scrollbar shows and fades out as the page's height settles, some 2–5 s after the
// overlay appears (later on a loaded machine): none of that is idle.
const settleMs = 10_000;
const threePages = resolve(import.meta.dirname, "../build/bench/three_pages");

const variables = process.argv.slice(4).map((setting) => setting.split(/=(.*)/s, 2));
const builds = [
  { label: "this build", binary, env: {} },
  ...variables.map(([name, value]) => ({ label: `this build with ${name}=${value}`, binary, env: { [name]: value } })),
];
if (process.env.PEBBLEWICK_COMPARE_BINARY) builds.push({ label: "compared build", binary: process.env.PEBBLEWICK_COMPARE_BINARY, env: {} });
const configurations = builds.flatMap((build) =>
  [true, false].map((reduced) => ({ ...build, reduced, label: `${build.label}, reduced effects ${reduced ? "on" : "off"}` })),
);

async function measure(configuration) {
  return withProgram(
    async ({ pid }) => {
      await waitUntil(() => visibleWindowTitled("Pebblewick Overlay") !== undefined, {
        withinMs: 15_000,
        everyMs: 100,
        failure: "the overlay did not appear within 15 s",
      });
      await sleep(settleMs);
      const before = namedFamily(pid);
      const serversBefore = serverTicks();
      await sleep(measureSeconds * 1000);
      const after = namedFamily(pid);
      const serversAfter = serverTicks();
      const share = (now, then) => (now - (then ?? now)) / clockTicksPerSecond / measureSeconds;
      const processes = new Map();
      for (const [name, { pid: member, cpuTicks, threads }] of after) {
        const threadsBefore = before.get(name)?.threads ?? new Map();
        processes.set(name, {
          share: share(cpuTicks, before.get(name)?.cpuTicks),
          threads: [...threads].map(([thread, ticks]) => [thread, share(ticks, threadsBefore.get(thread))]),
          rollup: pssRollup(member),
          kinds: pssByKind(member),
        });
      }
      const servers = new Map([...serversAfter].map(([name, ticks]) => [name, share(ticks, serversBefore.get(name))]));
      return { processes, servers };
    },
    writeReducedEffects(configuration.reduced),
    { binary: configuration.binary, env: configuration.env },
  );
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const mib = (kib) => `${(kib / 1024).toFixed(1)} MiB`;
const percent = (share) => `${(share * 100).toFixed(2)} %`;

const results = new Map(configurations.map((configuration) => [configuration.label, []]));
for (let round = 1; round <= rounds; round += 1) {
  for (const configuration of configurations) {
    const run = await measure(configuration);
    const total = [...run.processes.values()].reduce((sum, { share }) => sum + share, 0);
    console.log(`round ${round}, ${configuration.label}: ${percent(total)} of a core`);
    results.get(configuration.label).push(run);
  }
}

const sumOf = (run, field) => [...run.processes.values()].reduce((sum, entry) => sum + field(entry), 0);

console.log("");
for (const [label, runs] of results) {
  const totalShare = median(runs.map((run) => sumOf(run, ({ share }) => share)));
  const totalPss = median(runs.map((run) => sumOf(run, ({ rollup }) => rollup.pss)));
  const totalPrivate = median(runs.map((run) => sumOf(run, ({ rollup }) => rollup.private)));
  const servers = [...runs[0].servers.keys()].map((name) => `${name} ${percent(median(runs.map((run) => run.servers.get(name) ?? 0)))}`);
  console.log(
    `${label}: PSS ${mib(totalPss)} (private ${mib(totalPrivate)}), idle CPU ${percent(totalShare)} of a core` +
      ` (medians of ${runs.length}); display: ${servers.join(", ") || "not found"}`,
  );
  const last = runs.at(-1);
  for (const name of last.processes.keys()) {
    const pss = median(runs.map((run) => run.processes.get(name)?.rollup.pss ?? 0));
    const unshared = median(runs.map((run) => run.processes.get(name)?.rollup.private ?? 0));
    const share = median(runs.map((run) => run.processes.get(name)?.share ?? 0));
    const { anon, file, shmem, threads, kinds } = { ...last.processes.get(name).rollup, ...last.processes.get(name) };
    console.log(
      `  ${name}: PSS ${mib(pss)} (private ${mib(unshared)}; anon ${mib(anon)}, file ${mib(file)}, shmem ${mib(shmem)}), CPU ${percent(share)}`,
    );
    const busy = threads.filter(([, threadShare]) => threadShare >= 0.001).sort((a, b) => b[1] - a[1]);
    if (busy.length > 0) console.log(`      threads: ${busy.map(([thread, threadShare]) => `${thread} ${percent(threadShare)}`).join(", ")}`);
    for (const [kind, kib] of kinds.filter(([, kib]) => kib >= 1024)) {
      console.log(`      ${mib(kib).padStart(10)}  ${kind}`);
    }
  }
}

const loaded = spawnSync(threePages, [], { encoding: "utf8", timeout: 60_000 });
console.log(loaded.stdout.trim() || `three_pages failed: ${loaded.stderr.trim().split("\n").pop()}`);
