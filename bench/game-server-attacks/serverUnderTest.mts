import { spawn } from "node:child_process";
import { closeSync, openSync } from "node:fs";
import { join } from "node:path";
import { childOf, freePort, listeningAt, readAsItComes, readAtPace, type ServerOutput } from "./serverOutput.mts";

export type ServerExit = { code: number | null; signal: NodeJS.Signals | null };

const stopGraceMs = 5000;
const keptErrorChars = 4000;

// The server as its operator starts it: the checkout's own script, in a process of its own, with
// no PEBBLEWICK_ setting inherited but those of `settings`, so that every budget stays at its
// default unless the attack lowers it. The script ends by exec-ing node (and prlimit execs the
// script), so the child's pid is the server's; through a terminal, the server is the child of
// script(1). Its log is counted, not kept, and read as `output` says, by default as fast as it
// comes: a log written to a full pipe would hold the server back. It keeps its devices where the script puts them by default, under the state
// folder, here `store`: older servers and newer ones name their store differently.
export async function startServerUnderTest(
  root: string,
  store: string,
  descriptorLimit?: number,
  output: ServerOutput = readAsItComes,
  settings: Readonly<Record<string, string>> = {},
) {
  const environment = Object.fromEntries(Object.entries(process.env).filter(([name]) => !name.startsWith("PEBBLEWICK_")));
  const script = join(root, "scripts/game-server.sh");
  const limited = descriptorLimit === undefined ? [script] : ["prlimit", `--nofile=${descriptorLimit}:${descriptorLimit}`, "--", script];
  const [command, ...args] = output.to === "terminal" ? ["script", "-qfec", `exec ${limited.map((word) => `'${word}'`).join(" ")}`, "/dev/null"] : limited;
  // A server whose log nobody reads says its port to nobody: it is given one.
  const port = output.to === "full disk" ? await freePort() : 0;
  const fullDisk = output.to === "full disk" ? openSync("/dev/full", "w") : undefined;
  const child = spawn(command ?? script, args, {
    env: {
      ...environment,
      ...settings,
      PEBBLEWICK_SERVER_ORIGIN: `http://127.0.0.1:${port}`,
      XDG_STATE_HOME: store,
    },
    stdio: ["ignore", fullDisk ?? "pipe", "pipe"],
  });
  if (fullDisk !== undefined) closeSync(fullDisk);
  const log = { bytes: 0, lines: 0 };
  let errors = "";
  let exit: ServerExit | undefined;
  const exited = new Promise<ServerExit>((resolve) =>
    child.once("exit", (code, signal) => {
      exit = { code, signal };
      resolve(exit);
    }),
  );
  child.stderr?.on("data", (chunk: Buffer) => (errors = (errors + chunk.toString("utf8")).slice(-keptErrorChars)));
  const pid = output.to === "terminal" ? await childOf(child.pid ?? 0) : (child.pid ?? 0);

  // The first lines, until the one that names the origin.
  let head: string | undefined = "";
  let stopReading: () => void = () => undefined;
  const origin = await new Promise<string>((resolve, reject) => {
    void exited.then(() => reject(new Error(`The server ended before it listened: ${errors.trim()}`)));
    if (output.to === "full disk") {
      listeningAt(port, exited).then(resolve, reject);
      return;
    }
    const take = (chunk: Buffer) => {
      log.bytes += chunk.length;
      for (const byte of chunk) if (byte === 0x0a) log.lines += 1;
      if (head === undefined) return;
      head += chunk.toString("utf8");
      const found = /game server listening on (\S+)/.exec(head)?.[1];
      if (found === undefined) return;
      head = undefined;
      resolve(found);
    };
    if (output.bytesPerSecond === undefined) child.stdout?.on("data", take);
    else if (child.stdout !== null) stopReading = readAtPace(child.stdout, output.bytesPerSecond, take);
  });
  void exited.then(() => stopReading());

  return {
    pid,
    origin,
    exited,
    running: () => exit === undefined,
    // The log's size so far.
    logSize: () => ({ ...log }),
    lastErrorLines: (count: number) => errors.trim().split("\n").slice(-count).join(" | "),
    async stop(): Promise<void> {
      if (exit !== undefined) return;
      process.kill(pid, "SIGTERM");
      const timer = setTimeout(() => process.kill(pid, "SIGKILL"), stopGraceMs);
      await exited;
      clearTimeout(timer);
    },
  };
}

export type ServerUnderTest = Awaited<ReturnType<typeof startServerUnderTest>>;
