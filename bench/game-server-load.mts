// Load check of the reference game server: one server process with 20 rooms of 6 bot players
// each on loopback. Prints the server's CPU per room and the snapshot delays.
//   cd game-server && npx tsx ../bench/game-server-load.mts [ROOMS] [SECONDS]
import { spawn } from "node:child_process";
import { readFileSync } from "node:fs";
import { startBot, type Bot } from "../game-server/src/bots/bot";
import { percentile } from "./support/percentile.mts";

const rooms = Number(process.argv[2] ?? "20");
const seconds = Number(process.argv[3] ?? "20");
const playersPerRoom = 6;
const port = Number(process.env["BENCH_PORT"] ?? "18790");
const origin = `http://127.0.0.1:${port}`;
const clockTicksPerSecond = 100;

// Every bot comes from loopback, one address: its budgets per address must hold them all.
const server = spawn(process.execPath, ["--import", "tsx", "src/main.ts"], {
  cwd: new URL("../game-server/", import.meta.url),
  env: {
    ...process.env,
    PEBBLEWICK_SERVER_ORIGIN: origin,
    PEBBLEWICK_SERVER_REST_PER_MINUTE: "100000",
    PEBBLEWICK_SERVER_CONNECTIONS_PER_ADDRESS: "100000",
    PEBBLEWICK_SERVER_HTTP_CONNECTIONS_PER_ADDRESS: "100000",
    PEBBLEWICK_SERVER_HANDSHAKES_PER_MINUTE: "100000",
  },
  stdio: ["ignore", "pipe", "inherit"],
});
await new Promise<void>((resolve) => {
  server.stdout.on("data", (chunk: Buffer) => {
    if (chunk.toString().includes("listening")) resolve();
  });
});

// user + system time of a process in seconds, from /proc.
function cpuSeconds(pid: number): number {
  const fields = readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1]?.split(" ") ?? [];
  return (Number(fields[11]) + Number(fields[12])) / clockTicksPerSecond;
}

const inputDelays: number[] = [];
const snapshotGaps: number[] = [];
let measuring = false;
const bots: Bot[] = [];
function botOptions(nickname: string) {
  let last = 0;
  return {
    origin,
    nickname,
    onInputDelay: (milliseconds: number) => {
      if (measuring) inputDelays.push(milliseconds);
    },
    onSnapshot: () => {
      const now = performance.now();
      if (measuring && last !== 0) snapshotGaps.push(now - last);
      last = now;
    },
  };
}

for (let room = 0; room < rooms; room += 1) {
  const host = await startBot(botOptions(`호스트 ${room}`));
  await host.host({ width: 1920, height: 1080 });
  const token = await host.createInvite();
  bots.push(host);
  for (let guest = 1; guest < playersPerRoom; guest += 1) {
    const bot = await startBot(botOptions(`손님 ${room}-${guest}`));
    await bot.join(token);
    bots.push(bot);
  }
}
for (const bot of bots) bot.play();
await new Promise((resolve) => setTimeout(resolve, 2000));

const pid = server.pid ?? 0;
const serverBefore = cpuSeconds(pid);
const benchBefore = process.cpuUsage();
measuring = true;
await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
measuring = false;
const serverCpu = cpuSeconds(pid) - serverBefore;
const benchUsage = process.cpuUsage(benchBefore);
const benchCpu = (benchUsage.user + benchUsage.system) / 1e6;

for (const bot of bots) bot.stop();
server.kill("SIGTERM");

const percent = (cpu: number) => ((cpu / seconds) * 100).toFixed(1);
console.log(`${rooms} rooms x ${playersPerRoom} bot players, ${seconds} s`);
console.log(`server CPU: ${percent(serverCpu)} % of a core, ${percent(serverCpu / rooms)} % per room`);
console.log(`bot process CPU (not the server's): ${percent(benchCpu)} % of a core`);
console.log(
  `input to snapshot: median ${percentile(inputDelays, 0.5).toFixed(1)} ms, p99 ${percentile(inputDelays, 0.99).toFixed(1)} ms (${inputDelays.length} inputs)`,
);
console.log(
  `gap between snapshots (50 ms ticks): median ${percentile(snapshotGaps, 0.5).toFixed(1)} ms, p99 ${percentile(snapshotGaps, 0.99).toFixed(1)} ms`,
);
process.exit(0);
