import type { AttackResult, Drop } from "./runAttack.mts";
import type { GapFigures } from "./snapshotGaps.mts";

const goals = { memoryMiB: 400, worstGapMs: 200 };

// No gap at all comes back from the bystander's process as null, JSON's word for NaN.
const milliseconds = (value: number) => (!Number.isFinite(value) ? "-" : value >= 10_000 ? `${(value / 1000).toFixed(1)} s` : `${value.toFixed(0)}`);
const gapText = (gaps: GapFigures | undefined) => (gaps === undefined ? "-" : `${milliseconds(gaps.worstMs)} / ${milliseconds(gaps.p99Ms)}`);
const shortProbe = (answer: string | undefined) => (answer === undefined ? "-" : answer.startsWith("yes") ? "yes" : "NO");

function missedGoals(result: AttackResult): string {
  if (result.failure !== undefined) return "not measured";
  const missed = [
    ...(result.serverEnded === undefined ? [] : ["stays up"]),
    ...(result.memoryPeakMiB < goals.memoryMiB ? [] : ["memory"]),
    ...(Math.max(result.gaps?.attack.worstMs ?? Infinity, result.gaps?.after.worstMs ?? 0) < goals.worstGapMs ? [] : ["gap"]),
    ...(result.drops.every((drop) => drop.comeback.outcome === "back") ? [] : ["the guest's comeback"]),
  ];
  return missed.length === 0 ? "met" : `missed: ${missed.join(", ")}`;
}

function row(result: AttackResult): string[] {
  return [
    result.plan.name,
    `${result.seconds} + ${result.afterSeconds}`,
    result.serverEnded === undefined ? "yes" : "NO",
    `${result.memoryAtStartMiB.toFixed(0)} → ${result.memoryPeakMiB.toFixed(0)}`,
    gapText(result.gaps?.attack),
    gapText(result.gaps?.after),
    `${result.gaveUp.length} (${result.failedReturns.length})`,
    `${shortProbe(result.probe?.rest)} / ${shortProbe(result.probe?.realtime)}`,
    // A server that ended closed every connection; that says nothing of whether it drops attackers.
    result.closedByServer === undefined || result.serverEnded !== undefined ? "-" : String(result.closedByServer),
    result.logKiBPerSecond.toFixed(0),
    `${result.loadAtStart.toFixed(1)} → ${result.loadAtStop.toFixed(1)}`,
    missedGoals(result),
  ];
}

const header = [
  "attack",
  "s (attack + after)",
  "server up",
  "RSS MiB (start → peak)",
  "gaps ms begun in attack (worst / p99)",
  "gaps ms begun after cut (worst / p99)",
  "bystander gave up (failed returns)",
  "newcomer REST / realtime",
  "closed by server",
  "log KiB/s",
  "load 1 min",
  "goals",
];

// One table for every attack run, then what each attack's own figures and failures were.
export function summaryLines(results: readonly AttackResult[]): string[] {
  const rows = [header, ...results.map(row)];
  const widths = header.map((_, column) => Math.max(...rows.map((cells) => (cells[column] ?? "").length)));
  const line = (cells: string[]) => `| ${cells.map((cell, column) => cell.padEnd(widths[column] ?? 0)).join(" | ")} |`;
  const lines = [
    `goals: the server stays up; its peak RSS (VmHWM) under ${goals.memoryMiB} MiB; the bystander's worst gap between snapshots under ${goals.worstGapMs} ms (a tick is 50 ms);` +
      " where its guest drops its network, it comes back every time",
    "",
    line(header),
    line(widths.map((width) => "-".repeat(width))),
    ...results.map((result) => line(row(result))),
    "",
  ];
  for (const result of results) {
    lines.push(`${result.plan.name}: ${result.plan.what}`);
    const details = [
      ...(result.failure === undefined ? [] : [`the run failed: ${result.failure}`]),
      ...(result.serverEnded === undefined ? [] : [`the server ${result.serverEnded}`]),
      ...(result.figures === undefined ? [] : [`attacker: ${result.figures}`]),
      ...result.prepared,
      ...(result.gaps === undefined ? [] : [`the bystander's gaps between snapshots: ${result.gaps.attack.gaps} begun in the attack, ${result.gaps.after.gaps} after the cut`]),
      `RSS when the attack was cut: ${result.memoryAtStopMiB.toFixed(0)} MiB; log ${result.logLinesPerSecond.toFixed(0)} lines/s during the attack` +
        (result.logGrowth === undefined
          ? ""
          : `, ${(result.logGrowth.bytes / 1024 / 1024).toFixed(1)} MiB (${result.logGrowth.lines} lines) from its start to the watch's end`),
      ...(result.descriptorLimit === undefined
        ? []
        : [`the server ran under a descriptor limit of ${result.descriptorLimit} (prlimit --nofile); it held ${result.peakDescriptors} at the most`]),
      ...(result.probe === undefined ? [] : [`newcomer at the attack's end: REST ${result.probe.rest}; realtime ${result.probe.realtime}`]),
      ...dropLines(result.drops),
      ...said("the bystander's clients gave up on the room", result.gaveUp),
      ...said("they failed to return", result.failedReturns),
    ];
    lines.push(...details.map((detail) => `  ${detail}`));
  }
  return lines;
}

// What the clients said, each message once with how often.
function said(what: string, messages: readonly string[]): string[] {
  if (messages.length === 0) return [];
  const counted = new Map<string, number>();
  for (const message of messages) counted.set(message, (counted.get(message) ?? 0) + 1);
  return [`${what}: ${[...counted].map(([text, count]) => `${count} × "${text}"`).join("; ")}`];
}

// How the guest's drops ended, and the newcomers tried with them.
function dropLines(drops: readonly Drop[]): string[] {
  if (drops.length === 0) return [];
  const back = drops.filter((drop) => drop.comeback.outcome === "back").map((drop) => milliseconds(drop.comeback.ms));
  const notBack = drops.map((drop) => drop.comeback.outcome).filter((outcome) => outcome !== "back");
  const inBy = (probe: (drop: Drop) => string) => drops.filter((drop) => probe(drop).startsWith("yes")).length;
  return [
    `the guest came back in ${back.length} of ${drops.length} drops` +
      (back.length === 0 ? "" : ` (${back.join(", ")} ms)`) +
      (notBack.length === 0 ? "" : `; ${notBack.join("; ")}`),
    `a newcomer registered in ${inBy((drop) => drop.newcomer.rest)} of ${drops.length} tries and connected in ${inBy((drop) => drop.newcomer.realtime)}`,
    ...said(
      "the newcomers were told",
      drops.flatMap((drop) => [drop.newcomer.rest, drop.newcomer.realtime]).filter((answer) => !answer.startsWith("yes")).map((answer) => answer.replace(/^no after \d+ ms /, "")),
    ),
  ];
}
