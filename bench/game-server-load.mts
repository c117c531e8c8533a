// Load check of the reference game server: one server process with ROOMS rooms of 6 players on
// loopback, each room from an address of its own, every player as busy as the program may be
// inside every budget (an input every 50 ms, a full chat line every 200 ms, a strike every
// 500 ms), the players in processes of their own, a room in 25 to each. Prints the server's CPU
// and memory, how often the rooms ticked, the players' gaps between snapshots and the delay from
// an input to the snapshot that applied it. `--profile DIR` has the server write a CPU profile there.
//   cd game-server && npx tsx ../bench/game-server-load.mts [ROOMS] [SECONDS] [--profile DIR]
import { spawn } from "node:child_process";
import { readFileSync } from "node:fs";
import { loadavg } from "node:os";
import { parseArgs } from "node:util";
import type { AttackCounters } from "./game-server-attacks/attackRole.mts";
import { shareOf } from "./game-server-attacks/attackRole.mts";
import { startChild } from "./game-server-attacks/childChannel.mts";
import { honestFigures } from "./game-server-attacks/honestRooms.mts";
import { watchProcess } from "./game-server-attacks/processWatch.mts";

const { values, positionals } = parseArgs({ allowPositionals: true, options: { profile: { type: "string" } } });
const rooms = Number(positionals[0] ?? "20");
const seconds = Number(positionals[1] ?? "20");
const roomsPerProcess = 25;
const playersPerRoom = 6;
const port = Number(process.env["BENCH_PORT"] ?? "18790");
const origin = `http://127.0.0.1:${port}`;
const clockTicksPerSecond = 100;
const load = () => (loadavg()[0] ?? 0).toFixed(1);

// The server's own caps are raised to the rooms asked for, so that what is measured is its load.
const profiling = values.profile === undefined ? [] : ["--cpu-prof", "--cpu-prof-dir", values.profile];
const server = spawn(process.execPath, [...profiling, "--import", "tsx", "src/main.ts"], {
  cwd: new URL("../game-server/", import.meta.url),
  env: {
    ...process.env,
    PEBBLEWICK_SERVER_ORIGIN: origin,
    PEBBLEWICK_SERVER_ROOMS: String(Math.max(200, rooms)),
    PEBBLEWICK_SERVER_REALTIME_CONNECTIONS: String(Math.max(1500, rooms * playersPerRoom)),
  },
  stdio: ["ignore", "pipe", "inherit"],
});
await new Promise<void>((resolve) => {
  server.stdout.on("data", (chunk: Buffer) => {
    if (chunk.toString().includes("listening")) resolve();
  });
});
const pid = server.pid ?? 0;
const memory = watchProcess(pid);

// user + system time of a process in seconds, from /proc.
function cpuSeconds(of: number): number {
  const fields = readFileSync(`/proc/${of}/stat`, "utf8").split(") ")[1]?.split(" ") ?? [];
  return (Number(fields[11]) + Number(fields[12])) / clockTicksPerSecond;
}

// The server goes with the benchmark, however that ends.
process.once("exit", () => server.kill("SIGTERM"));

const processes = Math.ceil(rooms / roomsPerProcess);
const players = Array.from({ length: processes }, (_, part) =>
  startChild(new URL("./game-server-attacks/honestRoomsProcess.mts", import.meta.url), { origin, ...shareOf(rooms, part, processes) }),
);
const prepared = await Promise.all(players.map((child) => child.ask({ type: "prepare" })));
await new Promise((resolve) => setTimeout(resolve, 2000));

const loadAtStart = load();
const serverBefore = cpuSeconds(pid);
await Promise.all(players.map((child) => child.ask({ type: "start" })));
await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
const serverCpu = cpuSeconds(pid) - serverBefore;
const stops = await Promise.all(players.map((child) => child.ask({ type: "stop" })));
const loadAtStop = load();
await Promise.all(players.map((child) => child.stop()));
const counters: AttackCounters = { closedByServer: 0 };
for (const stop of stops) {
  for (const [name, value] of Object.entries(stop["counters"] as AttackCounters)) counters[name] = (counters[name] ?? 0) + value;
}
server.kill("SIGTERM");
await new Promise((resolve) => server.once("exit", resolve));
memory.stop();

console.log(`${rooms} rooms x ${playersPerRoom} players, ${seconds} s, the players in ${processes} processes; load average ${loadAtStart} → ${loadAtStop}`);
console.log(prepared.flatMap((answer) => answer["prepared"] as string[]).join("\n"));
console.log(`server CPU: ${((serverCpu / seconds) * 100).toFixed(1)} % of a core; RSS at the most ${memory.peakMiB().toFixed(0)} MiB`);
console.log(honestFigures(counters));
process.exit(0);
