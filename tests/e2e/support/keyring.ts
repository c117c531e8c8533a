import { type ChildProcess, spawn } from "node:child_process";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";

const privateKeyring = resolve(import.meta.dirname, "../../../scripts/private-keyring.sh");

// The program keeps its device credential sealed with a key in the user's keyring and never asks
// to create or unlock one. The desktop's session bus gets a Secret Service of the test's own:
// gnome-keyring with a fresh login keyring in the temporary home, unlocked with a password given
// on standard input, so nothing ever prompts.
export class TestKeyring {
  private constructor(private readonly service: ChildProcess) {}

  static async start(home: string): Promise<TestKeyring> {
    // What goes wrong, the script and the daemon say on standard error, shown with the test output.
    const service = spawn(privateKeyring, [join(home, "keyring")], { stdio: ["pipe", "pipe", "inherit"] });
    service.stdin?.end("test");
    const exited = new Promise<void>((done) => service.once("exit", () => done()));
    const lines = createInterface({ input: service.stdout! });
    const ready = new Promise<boolean>((done) => lines.once("line", (line) => done(line === "ready")));
    if (!(await Promise.race([ready, exited.then(() => false)]))) {
      service.kill("SIGTERM");
      throw new Error("the keyring never started");
    }
    return new TestKeyring(service);
  }

  // The script ends once the service has left the session bus.
  async stop(): Promise<void> {
    if (this.service.exitCode !== null || this.service.signalCode !== null) return;
    const exited = new Promise((done) => this.service.once("exit", done));
    this.service.kill("SIGTERM");
    await exited;
  }
}
