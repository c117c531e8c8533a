#!/usr/bin/env node
// How fast a character answers its key, as a user plays: for each press of a held arrow key
// (XTest, alternately left and right), the time until the overlay window is damaged (WebKit has
// handed over a frame that shows the move) and until the screen's pixels around the character
// change (the compositor has shown it). Run it on a virtual desktop:
//   scripts/with-display.sh node bench/key-to-frame.mjs [options]
// Cases, each in a fresh program with reduced effects on and the main window put away, play
// started with the toggle shortcut: "local" (the local match), "hosting" (the player's own room on
// the reference game server at the pages' server origin, hosted from the lobby, alone) and
// "visiting" (a room another client hosts, joined by a first start with its invite link).
// Options:
//   --presses N        counted presses per case and round (default 20)
//   --rounds N         rounds of every case (default 1)
//   --cases a,b        which cases (default local,hosting,visiting)
//   --against PATH     another build of the program (its build/pebblewick), run in turn with this
//                      one in every round, so both meet the same load
//   --breakdown        also where the time goes, stage by stage, from the marks the program, its
//                      pages and the server write with PEBBLEWICK_TRACE=1 (which costs a little:
//                      compare builds without it), and the longest gap between the overlay's frames
//   --marks FILE       also writes every press and mark to FILE (JSON); implies --breakdown
// Prints, per case and build, the median, 90th percentile and maximum of both figures and of the
// compositor's share between them, the presses that moved nothing, whether play ended by itself,
// and the load average. Nothing else may listen at the server origin: beside other runs, build
// both programs and run this with PEBBLEWICK_SERVER_ORIGIN set to an origin of their own.

import { execFile } from "node:child_process";
import { writeFileSync } from "node:fs";
import { availableParallelism, loadavg } from "node:os";
import { resolve } from "node:path";
import { promisify } from "node:util";
import { sleep, visibleWindowTitled, waitUntil } from "./support/desktop.mjs";
import { breakdownLines, keyRoads, longestFrameGap } from "./support/keyRoad.mjs";
import { withOnlineServer } from "./support/onlineServer.mjs";
import { binary, withProgram, writeReducedEffects } from "./support/program.mjs";
import { markRecorder, traceEnvironment } from "./support/traceMarks.mjs";
import { importTypeScript } from "./support/typescript.mjs";

const helper = resolve(import.meta.dirname, "../build/bench/key_to_frame");
const options = parseOptions(process.argv.slice(2));
// The overlay loads its sheets and the main page's scrollbar fades out some seconds after start.
const startSettleMs = 10_000;
// The mode badge shows for 2.2 s after play starts; its fade would count as the move.
const badgeGoneMs = 3_000;
const holdMs = 300;
const pauseMs = 700;

const { probeRoomClient } = await importTypeScript("pages/net/testing/roomClientProbe.ts");
const { hostRoomFromLobby } = await importTypeScript("tests/e2e/support/lobby.ts");
const { edgePatch, glowShown, playRunning } = await importTypeScript("tests/e2e/support/playGlow.ts");
const { rootSize, screenshot } = await importTypeScript("tests/e2e/support/screen.ts");
const { putMainWindowAway } = await importTypeScript("tests/e2e/support/windows.ts");

const run = promisify(execFile);

function parseOptions(args) {
  const parsed = {
    presses: 20,
    rounds: 1,
    cases: ["local", "hosting", "visiting"],
    against: undefined,
    breakdown: false,
    marks: undefined,
  };
  for (let index = 0; index < args.length; index += 1) {
    const name = args[index];
    if (name === "--breakdown") {
      parsed.breakdown = true;
      continue;
    }
    const value = args[++index];
    if (value === undefined) throw new Error(`${name} needs a value`);
    if (name === "--presses") parsed.presses = Number(value);
    else if (name === "--rounds") parsed.rounds = Number(value);
    else if (name === "--cases") parsed.cases = value.split(",");
    else if (name === "--against") parsed.against = resolve(value);
    else if (name === "--marks") parsed.marks = resolve(value);
    else throw new Error(`unknown option ${name}`);
  }
  parsed.breakdown ||= parsed.marks !== undefined;
  return parsed;
}

// With the breakdown asked for, the program, its pages and the server write their trace marks, on
// the steady clock of the presses.
const tracedEnvironment = options.breakdown ? traceEnvironment : {};

// The presses of one played stretch, once play has run past its start.
async function pressKeys(desktopEdge) {
  const overlay = visibleWindowTitled("Pebblewick Overlay");
  if (overlay === undefined) throw new Error("the overlay is not on the screen");
  if (!(await playRunning(desktopEdge))) throw new Error("play did not start");
  await sleep(badgeGoneMs);
  const { stdout } = await run(helper, [overlay, String(options.presses), String(holdMs), String(pauseMs)]);
  const lines = stdout
    .split("\n")
    .filter((line) => line !== "")
    .map((line) => JSON.parse(line));
  const presses = lines.filter((line) => line.key !== undefined);
  const damaged = lines.find((line) => line.damaged !== undefined)?.damaged ?? [];
  return { presses, damaged, playEnded: !glowShown(desktopEdge), load: loadavg()[0] };
}

async function waitForOverlay() {
  await waitUntil(() => visibleWindowTitled("Pebblewick Overlay") !== undefined, {
    withinMs: 30_000,
    everyMs: 100,
    failure: "the overlay did not appear within 30 s",
  });
  await sleep(startSettleMs);
}

// One case's program from its start to its presses; enter takes it into its room first.
function playInProgram(program, recorder, { enter = async () => {}, args = [] } = {}) {
  const desktopEdge = screenshot(edgePatch());
  const traced = options.breakdown ? { env: tracedEnvironment, onOutput: recorder.onLine } : {};
  return withProgram(
    async () => {
      await enter();
      await putMainWindowAway();
      await waitForOverlay();
      return pressKeys(desktopEdge);
    },
    writeReducedEffects(true),
    { binary: program, args, ...traced },
  );
}

// The online cases' server writes its marks to the same recorder.
function withServer(recorder, play) {
  return withOnlineServer(play, { environment: tracedEnvironment, onLine: recorder.onLine });
}

function playHosting(program, recorder) {
  return withServer(recorder, () => playInProgram(program, recorder, { enter: hostRoomFromLobby }));
}

function playVisiting(program, recorder) {
  return withServer(recorder, async (server) => {
    const friend = await probeRoomClient(server, "봇 친구");
    try {
      await friend.client.enter("room:host", { version: 2, bounds: rootSize() });
      const link = `pebblewick://join/${await server.inviteToken(friend.accessToken)}`;
      const joined = () =>
        waitUntil(() => (friend.snapshots.at(-1)?.world.players.length ?? 0) === 2, {
          withinMs: 60_000,
          everyMs: 100,
          failure: "the program did not join the friend's room within 60 s",
        });
      return await playInProgram(program, recorder, { enter: joined, args: [link] });
    } finally {
      friend.client.dispose();
      friend.socket.disconnect();
    }
  });
}

const plays = { local: playInProgram, hosting: playHosting, visiting: playVisiting };

// Setting a case up goes through the desktop (the lobby's invite link, the overlay appearing),
// which a loaded machine now and then fails; such a failure is no figure, so the case starts again.
const setUpAttempts = 3;

async function playWithRetries(name, program) {
  for (let attempt = 1; ; attempt += 1) {
    const recorder = markRecorder();
    try {
      return { played: await plays[name](program, recorder), recorder };
    } catch (error) {
      if (attempt === setUpAttempts) throw error;
      console.log(`${name}: ${String(error).split("\n")[0].slice(0, 200)}; starting the case again`);
    }
  }
}

const builds = [["this", binary], ...(options.against === undefined ? [] : [["against", options.against]])];
const results = new Map();

for (let round = 1; round <= options.rounds; round += 1) {
  for (const name of options.cases) {
    // Alternate which build goes first, so neither always meets the same moment of the load.
    const order = round % 2 === 1 ? builds : [...builds].reverse();
    for (const [label, program] of order) {
      const { played, recorder } = await playWithRetries(name, program);
      const damages = played.damaged.map((at) => ({ at, source: "X", text: "damage" }));
      const outcome = { ...played, marks: [...recorder.marks, ...damages].sort((a, b) => a.at - b.at) };
      const key = `${name} / ${label}`;
      results.set(key, [...(results.get(key) ?? []), outcome]);
      const missed = outcome.presses.filter((press) => press.screen === null).length;
      console.log(
        `round ${round}, ${key}: ${outcome.presses.length} presses, ${missed} moved nothing` +
          `${outcome.playEnded ? ", play ended by itself" : ""}; load average ${outcome.load.toFixed(1)}`,
      );
    }
  }
}

function percentile(values, share) {
  const sorted = values.filter((value) => value !== null).sort((a, b) => a - b);
  if (sorted.length === 0) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.ceil(share * sorted.length) - 1)];
}

function figures(values) {
  const shown = (value) => (Number.isNaN(value) ? "—" : value.toFixed(0));
  return `${shown(percentile(values, 0.5))} / ${shown(percentile(values, 0.9))} / ${shown(percentile(values, 1))}`;
}

console.log("");
console.log("ms after the press, median / p90 / max:");
console.log(`${"".padEnd(22)}${"overlay damaged".padEnd(22)}${"on screen".padEnd(22)}compositor`);
for (const [key, outcomes] of results) {
  const presses = outcomes.flatMap((outcome) => outcome.presses);
  const damage = presses.map((press) => press.damage);
  const screen = presses.map((press) => press.screen);
  const compositor = presses.map((press) =>
    press.damage === null || press.screen === null ? null : press.screen - press.damage,
  );
  const ended = outcomes.filter((outcome) => outcome.playEnded).length;
  const loads = outcomes.map((outcome) => outcome.load.toFixed(1)).join(", ");
  console.log(
    `${key.padEnd(22)}${figures(damage).padEnd(22)}${figures(screen).padEnd(22)}${figures(compositor)}` +
      `   (${presses.length} presses; play ended by itself in ${ended} of ${outcomes.length}; load ${loads})`,
  );
}
console.log(`on ${availableParallelism()} cores`);

if (options.breakdown) {
  console.log("");
  console.log("where the time goes, per stage: median of its own share, median end since the press (presses):");
  for (const [key, outcomes] of results) {
    // A build without the marks (one from before them) has no breakdown.
    if (!outcomes.some((outcome) => outcome.marks.some((mark) => mark.source === "host"))) continue;
    const road = keyRoads[key.startsWith("local") ? "local" : "online"];
    const gaps = outcomes.map((outcome) => longestFrameGap(outcome.presses, outcome.marks).toFixed(0));
    const stalls = outcomes.flatMap((outcome) => outcome.marks).filter((mark) => mark.text === "stall").length;
    console.log(`${key}: longest gap between the overlay's frames ${gaps.join(", ")} ms; stalls ${stalls}`);
    for (const line of breakdownLines(road, outcomes)) console.log(line);
  }
}
if (options.marks !== undefined) writeFileSync(options.marks, JSON.stringify(Object.fromEntries(results)));
