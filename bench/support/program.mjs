import { spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { performance } from "node:perf_hooks";
import { createInterface } from "node:readline";

export const binary = resolve(import.meta.dirname, "../../build/pebblewick");

// Runs measure while the real program runs in a fresh temporary home, so that no run inherits
// another's preferences or warm caches; the program is stopped and the home removed either way.
// prepare may write into the XDG folders before the program starts; measure receives the
// program's pid and the moment just before its exec. options.binary runs another build of the
// program, options.env adds to its environment, options.args are its arguments, and
// options.onOutput receives each line it writes to standard output or error.
export async function withProgram(measure, prepare = () => {}, options = {}) {
  const home = mkdtempSync(join(tmpdir(), "pebblewick-bench-"));
  const folders = { config: join(home, "config"), data: join(home, "data"), cache: join(home, "cache") };
  prepare(folders);
  const env = { ...process.env, ...options.env, XDG_CONFIG_HOME: folders.config, XDG_DATA_HOME: folders.data, XDG_CACHE_HOME: folders.cache };
  const startedMs = performance.now();
  const output = options.onOutput === undefined ? "ignore" : "pipe";
  const program = spawn(options.binary ?? binary, options.args ?? [], { env, stdio: ["ignore", output, output] });
  for (const stream of [program.stdout, program.stderr]) {
    if (stream !== null) createInterface({ input: stream }).on("line", options.onOutput);
  }
  const exited = new Promise((done) => program.on("exit", done));
  try {
    return await measure({ pid: program.pid, startedMs });
  } finally {
    program.kill("SIGTERM");
    await exited;
    rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
}

// A preparation for withProgram that stores the reduced-effects preference in the program's
// configuration folder before it starts.
export function writeReducedEffects(reduced) {
  return ({ config }) => {
    mkdirSync(join(config, "dev.pebblewick.app"), { recursive: true });
    writeFileSync(join(config, "dev.pebblewick.app", "reduced-effects"), reduced ? "1\n" : "0\n");
  };
}
