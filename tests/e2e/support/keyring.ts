import { type ChildProcess, spawn, spawnSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { becomesTrue } from "./poll";

const secretsBusName = "org.freedesktop.secrets";

function secretServiceRunning(): boolean {
  const answer = spawnSync(
    "dbus-send",
    [
      "--session",
      "--print-reply",
      "--dest=org.freedesktop.DBus",
      "/org/freedesktop/DBus",
      "org.freedesktop.DBus.NameHasOwner",
      `string:${secretsBusName}`,
    ],
    { encoding: "utf8" },
  );
  return /boolean true/.test(answer.stdout);
}

// The program keeps its device credential sealed with a key in the user's keyring and never asks
// to create or unlock one. The desktop's session bus gets a Secret Service of the test's own:
// gnome-keyring with a fresh login keyring in the temporary home, unlocked with a password given
// on standard input, so nothing ever prompts.
export class TestKeyring {
  private constructor(private readonly daemon: ChildProcess) {}

  static async start(home: string): Promise<TestKeyring> {
    const folder = join(home, "keyring");
    mkdirSync(join(folder, "data"), { recursive: true });
    mkdirSync(join(folder, "run"), { recursive: true, mode: 0o700 });
    const daemon = spawn("gnome-keyring-daemon", ["--foreground", "--unlock", "--components=secrets"], {
      env: { ...process.env, HOME: folder, XDG_DATA_HOME: join(folder, "data"), XDG_RUNTIME_DIR: join(folder, "run") },
      stdio: ["pipe", "ignore", "ignore"],
    });
    daemon.stdin?.end("test");
    if (!(await becomesTrue(secretServiceRunning, 10_000, 100))) {
      daemon.kill("SIGTERM");
      throw new Error("the keyring never started");
    }
    return new TestKeyring(daemon);
  }

  async stop(): Promise<void> {
    if (this.daemon.exitCode === null) {
      const exited = new Promise((done) => this.daemon.once("exit", done));
      this.daemon.kill("SIGTERM");
      await exited;
    }
    await becomesTrue(() => !secretServiceRunning(), 5_000, 100);
  }
}
