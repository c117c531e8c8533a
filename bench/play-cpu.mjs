#!/usr/bin/env node
// CPU of the real program with six characters on the overlay: the player's room hosted from the
// lobby on the reference game server at the pages' server origin, five bot guests joined by its
// invite link, the main window put away. Run it on a virtual desktop:
//   scripts/with-display.sh node bench/play-cpu.mjs [seconds] [rounds]
// Each round starts a fresh server and program and measures twice: the six characters standing
// outside play (the bots joined but still), then in play, started with the shortcut, the bots
// walking and striking at random and the player walking on held direction keys. Per case it
// prints the CPU share of a core of the host, the web process by thread, the network process,
// and the virtual display's X server and compositor; figures are medians over the rounds.
// Nothing else may listen at the server origin (127.0.0.1:8787 unless configured otherwise).

import { execFile } from "node:child_process";
import { availableParallelism, loadavg } from "node:os";
import { performance } from "node:perf_hooks";
import { promisify } from "node:util";
import { sleep, visibleWindowTitled, waitUntil } from "./support/desktop.mjs";
import { withOnlineServer } from "./support/onlineServer.mjs";
import { clockTicksPerSecond, namedFamily, readProcesses, serverTicks } from "./support/processes.mjs";
import { withProgram, writeReducedEffects } from "./support/program.mjs";
import { importTypeScript } from "./support/typescript.mjs";

const measureSeconds = Number(process.argv[2] ?? 10);
const rounds = Number(process.argv[3] ?? 3);
const guests = 5;
// The overlay loads its sheets and the main page's scrollbar fades out some seconds after start
// (see bench/memory.mjs); the guests' arrival draws their characters walking in.
const standingSettleMs = 10_000;
// Play's first frames draw the glow and lay out the stage at full size.
const playSettleMs = 3_000;
// Play ends by itself when frames come more than 250 ms apart, which a loaded machine does now
// and then; a window in which it ended is measured again.
const playAttempts = 4;
const walkKeys = ["Right", "Down", "Left", "Up"];
const holdSeconds = 0.7;
const pauseMs = 300;

const { startBot } = await importTypeScript("game-server/src/bots/bot.ts");
const { hostRoomFromLobby } = await importTypeScript("tests/e2e/support/lobby.ts");
const { edgePatch, glowShown, playRunning } = await importTypeScript("tests/e2e/support/playGlow.ts");
const { screenshot } = await importTypeScript("tests/e2e/support/screen.ts");
const { putMainWindowAway } = await importTypeScript("tests/e2e/support/windows.ts");

const run = promisify(execFile);

// CPU ticks of the program's processes, each with its threads, and of the display's servers.
function ticksNow(root) {
  const processes = readProcesses();
  return { program: namedFamily(root, processes), servers: serverTicks(processes) };
}

// Shares of a core over a window, by row: a process, "process / thread", or a display server.
async function measureWindow(root) {
  const before = ticksNow(root);
  const startedMs = performance.now();
  await sleep(measureSeconds * 1000);
  const after = ticksNow(root);
  const seconds = (performance.now() - startedMs) / 1000;
  const share = (now, then) => (now - (then ?? now)) / clockTicksPerSecond / seconds;
  const rows = new Map();
  let total = 0;
  for (const [name, { cpuTicks, threads }] of after.program) {
    const then = before.program.get(name);
    rows.set(name, share(cpuTicks, then?.cpuTicks));
    total += rows.get(name);
    for (const [thread, ticks] of threads) rows.set(`${name} / ${thread}`, share(ticks, then?.threads.get(thread)));
  }
  rows.set("program", total);
  for (const [name, ticks] of after.servers) rows.set(name, share(ticks, before.servers.get(name)));
  return { rows, load: loadavg()[0] };
}

// The player's direction keys held in turn, as a player walks around, until stopped.
function walkThePlayer() {
  let walking = true;
  const done = (async () => {
    for (let turn = 0; walking; turn += 1) {
      const key = walkKeys[turn % walkKeys.length];
      await run("xdotool", ["keydown", key, "sleep", String(holdSeconds), "keyup", key]);
      await sleep(pauseMs);
    }
  })();
  return async () => {
    walking = false;
    await done;
  };
}

async function measurePlay(root, desktopEdge) {
  for (let attempt = 1; attempt <= playAttempts; attempt += 1) {
    if (!(await playRunning(desktopEdge))) continue;
    const stopWalking = walkThePlayer();
    await sleep(playSettleMs);
    const measured = glowShown(desktopEdge) ? await measureWindow(root) : undefined;
    const lasted = glowShown(desktopEdge);
    await stopWalking();
    if (measured !== undefined && lasted) return { ...measured, attempts: attempt };
  }
  throw new Error(`play did not last through a ${measureSeconds} s window in ${playAttempts} attempts`);
}

function measureRound() {
  return withOnlineServer(async (server) => {
    const bots = [];
    try {
      const desktopEdge = screenshot(edgePatch());
      return await withProgram(async ({ pid }) => {
        const link = await hostRoomFromLobby();
        const token = link.slice(link.lastIndexOf("/") + 1);
        for (let index = 1; index <= guests; index += 1) {
          const bot = await startBot({ origin: server.origin, nickname: `봇 ${index}` });
          bots.push(bot);
          await bot.join(token);
        }
        await putMainWindowAway();
        await waitUntil(() => visibleWindowTitled("Pebblewick Overlay") !== undefined, {
          withinMs: 15_000,
          everyMs: 100,
          failure: "the overlay did not appear within 15 s",
        });
        await sleep(standingSettleMs);
        const standing = await measureWindow(pid);
        for (const bot of bots) bot.play();
        const playing = await measurePlay(pid, desktopEdge);
        return { standing, playing };
      }, writeReducedEffects(false));
    } finally {
      for (const bot of bots) bot.stop();
    }
  });
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const percent = (share) => `${(share * 100).toFixed(1)} %`;

const results = { standing: [], playing: [] };
for (let round = 1; round <= rounds; round += 1) {
  const { standing, playing } = await measureRound();
  results.standing.push(standing);
  results.playing.push(playing);
  const both = (row) => `${percent(standing.rows.get(row) ?? 0)} / ${percent(playing.rows.get(row) ?? 0)}`;
  console.log(
    `round ${round}, standing / playing: program ${both("program")}, X server ${both("Xvfb")}` +
      ` (play started ${playing.attempts === 1 ? "once" : `${playing.attempts} times`});` +
      ` load average ${standing.load.toFixed(1)} / ${playing.load.toFixed(1)}`,
  );
}

// Rows in the order a reader looks for them: each process followed by its threads, busiest first,
// then the program's sum and the display's servers. Threads under 0.1 % in both cases are left out.
const cases = Object.entries(results);
const figure = (runs, row) => median(runs.map(({ rows }) => rows.get(row) ?? 0));
const names = [...new Set(cases.flatMap(([, runs]) => runs.flatMap(({ rows }) => [...rows.keys()])))];
const busiest = (row) => Math.max(...cases.map(([, runs]) => figure(runs, row)));
const processes = names.filter((name) => !name.includes(" / ") && name !== "program" && name !== "Xvfb" && name !== "xcompmgr");
const ordered = processes.flatMap((name) => [
  name,
  ...names
    .filter((row) => row.startsWith(`${name} / `) && busiest(row) >= 0.001)
    .sort((a, b) => busiest(b) - busiest(a)),
]);
ordered.push("program", ...names.filter((name) => name === "Xvfb" || name === "xcompmgr"));

console.log("");
console.log(`CPU share of one core, medians of ${rounds} rounds of ${measureSeconds} s, six characters, reduced effects off:`);
const width = Math.max(...ordered.map((row) => row.length)) + 2;
console.log(`${"".padEnd(width)}${cases.map(([label]) => label.padStart(10)).join("")}`);
for (const row of ordered) {
  const label = row.includes(" / ") ? `  ${row.slice(row.indexOf(" / ") + 3)}` : row;
  console.log(`${label.padEnd(width)}${cases.map(([, runs]) => percent(figure(runs, row)).padStart(10)).join("")}`);
}
const loads = cases.flatMap(([, runs]) => runs.map(({ load }) => load));
console.log(`load average (1 min) while measuring: ${Math.min(...loads).toFixed(1)}–${Math.max(...loads).toFixed(1)} on ${availableParallelism()} cores`);
