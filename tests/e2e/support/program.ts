import { type ChildProcess, spawn, spawnSync, type SpawnSyncReturns } from "node:child_process";
import { resolve } from "node:path";
import { environmentIn } from "./temporaryHome";

const binary = resolve(import.meta.dirname, "../../../build/pebblewick");

// The real program running in a temporary home. Its standard error is collected for the tests
// that read it, or shown with the test output where it only helps to tell why a test failed.
export class Program {
  readonly exit: Promise<number | null>;
  private readonly child: ChildProcess;
  private collected = "";

  constructor(home: string, stderr: "collect" | "show" = "collect", args: string[] = []) {
    this.child = spawn(binary, args, {
      env: environmentIn(home),
      stdio: ["ignore", "ignore", stderr === "collect" ? "pipe" : "inherit"],
    });
    this.child.stderr?.on("data", (chunk: Buffer) => {
      this.collected += chunk.toString();
    });
    this.exit = new Promise((done) => this.child.on("exit", (code) => done(code)));
  }

  get stderr(): string {
    return this.collected;
  }

  get exitCode(): number | null {
    return this.child.exitCode;
  }

  kill(signal: NodeJS.Signals): void {
    this.child.kill(signal);
  }

  async stop(): Promise<void> {
    if (this.child.exitCode !== null) return;
    // A test may have left it stopped with SIGSTOP; it has to run again to act on SIGTERM.
    this.child.kill("SIGCONT");
    this.child.kill("SIGTERM");
    // A program that does not end would hold the single instance for every later test.
    const killer = setTimeout(() => this.child.kill("SIGKILL"), 10_000);
    await this.exit;
    clearTimeout(killer);
  }
}

// A further start in the same home, as a user's second launch: it is expected to hand over to the
// running program and end by itself.
export function runAgain(home: string, args: string[], timeoutMs: number): SpawnSyncReturns<string> {
  return spawnSync(binary, args, { env: environmentIn(home), timeout: timeoutMs, encoding: "utf8" });
}
