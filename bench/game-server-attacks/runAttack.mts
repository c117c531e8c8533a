import { loadavg } from "node:os";
import { join } from "node:path";
import type { AttackPlan } from "./attackPlans.mts";
import type { AttackCounters } from "./attackRole.mts";
import { startChild } from "./childChannel.mts";
import type { ProbeFigures } from "./newClientProbe.mts";
import type { BenchOptions } from "./options.mts";
import { watchProcess } from "./processWatch.mts";
import { startServerUnderTest, type ServerUnderTest } from "./serverUnderTest.mts";
import type { GapFigures } from "./snapshotGaps.mts";

export type AttackResult = {
  plan: AttackPlan;
  seconds: number;
  afterSeconds: number;
  // Why the run could not be made, if it could not.
  failure?: string;
  // How the server ended, if it ended before the benchmark stopped it.
  serverEnded?: string;
  memoryAtStartMiB: number;
  memoryAtStopMiB: number;
  memoryPeakMiB: number;
  descriptorLimit?: number;
  peakDescriptors: number;
  gaps?: { attack: GapFigures; after: GapFigures };
  // What the bystander's clients said when they gave up on the room, and when they failed to return.
  gaveUp: string[];
  failedReturns: string[];
  probe?: ProbeFigures;
  // How each drop of the guest's network during the attack ended, and the newcomer tried with it.
  drops: Drop[];
  closedByServer?: number;
  logKiBPerSecond: number;
  logLinesPerSecond: number;
  // What the server logged from the attack's start to the watch's end: a server that logs faster
  // than its output is read keeps the rest in memory and writes it out later.
  logGrowth?: { bytes: number; lines: number };
  prepared: string[];
  figures?: string;
  loadAtStart: number;
  loadAtStop: number;
};

export type Drop = { comeback: { outcome: string; ms: number }; newcomer: ProbeFigures };

const bystanderFile = new URL("./bystander.mts", import.meta.url);
const attackerFile = new URL("./attacker.mts", import.meta.url);

// Waits that long, or until the server ends.
function whileServerRuns(server: ServerUnderTest, seconds: number): Promise<unknown> {
  let timer: NodeJS.Timeout | undefined;
  const waited = new Promise((resolve) => (timer = setTimeout(resolve, seconds * 1000)));
  return Promise.race([waited, server.exited]).finally(() => clearTimeout(timer));
}

function sumOf(counters: readonly AttackCounters[]): AttackCounters {
  const sum: AttackCounters = { closedByServer: 0 };
  for (const part of counters) for (const [name, value] of Object.entries(part)) sum[name] = (sum[name] ?? 0) + value;
  return sum;
}

// One attack against a fresh server of its own, beside a bystander room: the bystander's room
// first, then the attacker's clients; the attack for its length; a newcomer tried while it still
// runs; then every attacking connection cut at once and the bystander watched a while longer.
export async function runAttack(plan: AttackPlan, options: BenchOptions, progress: (line: string) => void): Promise<AttackResult> {
  const seconds = options.seconds ?? plan.seconds;
  const afterSeconds = options.afterSeconds ?? plan.afterSeconds;
  const descriptorLimit = plan.limitsDescriptors ? options.descriptorLimit : undefined;
  const server = await startServerUnderTest(options.serverRoot, join(options.store, plan.name), descriptorLimit, plan.output, plan.serverSettings);
  const watch = watchProcess(server.pid);
  let endedAt: number | undefined;
  // A pid is not read again once it is free for another process.
  void server.exited.then(() => {
    endedAt = performance.now();
    watch.stop();
  });
  const bystander = startChild(bystanderFile, server.origin);
  const settings = { devices: options.devices, descriptorLimit: options.descriptorLimit };
  const attackers = Array.from({ length: plan.attackerProcesses }, (_, part) =>
    startChild(attackerFile, { attack: plan.name, origin: server.origin, part, parts: plan.attackerProcesses, settings }),
  );
  const result: AttackResult = {
    plan,
    seconds,
    afterSeconds,
    memoryAtStartMiB: 0,
    memoryAtStopMiB: 0,
    memoryPeakMiB: 0,
    ...(descriptorLimit === undefined ? {} : { descriptorLimit }),
    peakDescriptors: 0,
    gaveUp: [],
    failedReturns: [],
    drops: [],
    logKiBPerSecond: 0,
    logLinesPerSecond: 0,
    prepared: [],
    loadAtStart: loadavg()[0] ?? 0,
    loadAtStop: 0,
  };
  let startedAt: number | undefined;
  // Drops the guest's network that many times, evenly over the attack, one after another.
  async function dropGuest(drops: number): Promise<void> {
    for (let index = 1; index <= drops && server.running(); index += 1) {
      const due = (startedAt ?? 0) + (index * seconds * 1000) / (drops + 1);
      await new Promise((resolve) => setTimeout(resolve, Math.max(0, due - performance.now())));
      if (server.running()) result.drops.push((await bystander.ask({ type: "drop" })) as unknown as Drop);
    }
  }
  try {
    progress(`${plan.name}: server ${server.origin} (pid ${server.pid}); preparing the bystander's room and the attacker's clients`);
    await bystander.ask({ type: "prepare" });
    const prepared = await Promise.all(attackers.map((attacker) => attacker.ask({ type: "prepare" })));
    result.prepared = prepared.flatMap((answer) => answer["prepared"] as string[]);

    progress(`${plan.name}: attacking for ${seconds} s`);
    result.memoryAtStartMiB = watch.residentMiB();
    result.loadAtStart = loadavg()[0] ?? 0;
    const logAtStart = server.logSize();
    startedAt = performance.now();
    await bystander.ask({ type: "phase", phase: "attack" });
    await Promise.all(attackers.map((attacker) => attacker.ask({ type: "start" })));
    await Promise.all([whileServerRuns(server, seconds), dropGuest(plan.guestDrops ?? 0)]);
    result.probe = (await bystander.ask({ type: "probe" })) as unknown as ProbeFigures;
    const attackSeconds = ((endedAt ?? performance.now()) - startedAt) / 1000;
    const logAtStop = server.logSize();
    result.memoryAtStopMiB = watch.residentMiB();
    result.loadAtStop = loadavg()[0] ?? 0;
    result.logKiBPerSecond = (logAtStop.bytes - logAtStart.bytes) / 1024 / attackSeconds;
    result.logLinesPerSecond = (logAtStop.lines - logAtStart.lines) / attackSeconds;

    const stops = await Promise.all(attackers.map((attacker) => attacker.ask({ type: "stop" })));
    const counters = sumOf(stops.map((answer) => answer["counters"] as AttackCounters));
    result.closedByServer = counters.closedByServer;
    result.figures = plan.describe(counters, attackSeconds);
    if (server.running()) {
      progress(`${plan.name}: attack cut; watching the bystander for ${afterSeconds} s`);
      await bystander.ask({ type: "phase", phase: "after" });
      await whileServerRuns(server, afterSeconds);
    }
    const logAtEnd = server.logSize();
    result.logGrowth = { bytes: logAtEnd.bytes - logAtStart.bytes, lines: logAtEnd.lines - logAtStart.lines };
    const report = await bystander.ask({ type: "report" });
    result.gaps = { attack: report["attack"] as GapFigures, after: report["after"] as GapFigures };
    result.gaveUp = report["gaveUp"] as string[];
    result.failedReturns = report["failedReturns"] as string[];
  } catch (error) {
    result.failure = error instanceof Error ? error.message.split("\n").slice(0, 3).join(" | ") : String(error);
  } finally {
    await Promise.all([bystander, ...attackers].map((child) => child.stop()));
    if (endedAt !== undefined) {
      const exit = await server.exited;
      const when = startedAt === undefined ? "before the attack" : `${((endedAt - startedAt) / 1000).toFixed(0)} s into the attack`;
      result.serverEnded = `ended ${when} (${String(exit.signal ?? exit.code)}): ${server.lastErrorLines(3)}`;
    }
    result.memoryPeakMiB = watch.peakMiB();
    result.peakDescriptors = watch.peakDescriptors();
    watch.stop();
    await server.stop();
  }
  return result;
}
