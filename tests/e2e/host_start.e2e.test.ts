import { type ChildProcess, execFileSync, spawn, spawnSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

const binary = resolve(import.meta.dirname, "../../build/pebblewick");

let home: string;
let first: ChildProcess | undefined;
let firstExit: Promise<number | null>;

function environment(): NodeJS.ProcessEnv {
  return {
    ...process.env,
    XDG_CONFIG_HOME: join(home, "config"),
    XDG_DATA_HOME: join(home, "data"),
    XDG_CACHE_HOME: join(home, "cache"),
  };
}

function startFirst(): void {
  first = spawn(binary, [], { env: environment(), stdio: ["ignore", "ignore", "pipe"] });
  firstExit = new Promise((done) => first?.on("exit", (code) => done(code)));
}

function startAgain(args: string[] = [], timeout = 20_000) {
  return spawnSync(binary, args, { env: environment(), timeout, encoding: "utf8" });
}

async function poll<T>(probe: () => T | undefined, deadlineMs: number): Promise<T | undefined> {
  const end = Date.now() + deadlineMs;
  for (;;) {
    const value = probe();
    if (value !== undefined || Date.now() > end) return value;
    await new Promise((wake) => setTimeout(wake, 50));
  }
}

function visibleMainWindow(): string | undefined {
  const found = spawnSync("xdotool", ["search", "--onlyvisible", "--name", "^Pebblewick$"], { encoding: "utf8" });
  return found.stdout.trim().split("\n").find((line) => line !== "");
}

function mapState(windowId: string): string {
  const info = execFileSync("xwininfo", ["-id", windowId], { encoding: "utf8" });
  return /Map State: (\w+)/.exec(info)?.[1] ?? "unknown";
}

async function mainWindowShown(deadlineMs: number): Promise<string | undefined> {
  return poll(visibleMainWindow, deadlineMs);
}

beforeEach(() => {
  home = mkdtempSync(join(tmpdir(), "pebblewick-e2e-"));
});

afterEach(async () => {
  if (first !== undefined && first.exitCode === null) {
    first.kill("SIGCONT");
    first.kill("SIGTERM");
    await firstExit;
  }
  first = undefined;
  rmSync(home, { recursive: true, force: true });
});

describe("process start and single instance", () => {
  it("maps the main window within 5 s of start", async () => {
    startFirst();
    expect(await mainWindowShown(5_000)).toBeDefined();
  });

  it.each([
    { label: "minimized", putAway: (id: string) => execFileSync("xdotool", ["windowminimize", "--sync", id]) },
    { label: "hidden", putAway: (id: string) => execFileSync("xdotool", ["windowunmap", "--sync", id]) },
  ])("a second start exits 0 and brings back a $label main window", async ({ putAway }) => {
    startFirst();
    const windowId = await mainWindowShown(5_000);
    expect(windowId).toBeDefined();
    putAway(windowId!);
    expect(mapState(windowId!)).toBe("IsUnMapped");

    const second = startAgain();
    expect(second.status).toBe(0);
    expect(await poll(() => (mapState(windowId!) === "IsViewable" ? true : undefined), 5_000)).toBe(true);
    expect(first?.exitCode).toBeNull();
  });

  it("a second start with an invite link hands it over, exits 0 and opens no window", async () => {
    startFirst();
    expect(await mainWindowShown(5_000)).toBeDefined();
    const second = startAgain(["pebblewick://join/AbCdEfGhIjKlMnOpQrStUvWxYz0123456789-_AbCdE"]);
    expect(second.status).toBe(0);
    const windows = spawnSync("xdotool", ["search", "--onlyvisible", "--name", "^Pebblewick$"], {
      encoding: "utf8",
    });
    expect(windows.stdout.trim().split("\n")).toHaveLength(1);
  });

  it("a second start that cannot reach the first ends with 0 and one line after 10 s", async () => {
    startFirst();
    expect(await mainWindowShown(5_000)).toBeDefined();
    first!.kill("SIGSTOP");
    const started = Date.now();
    const second = startAgain([], 25_000);
    const elapsed = Date.now() - started;
    expect(second.status).toBe(0);
    expect(elapsed).toBeGreaterThanOrEqual(10_000);
    expect(second.stderr.trim().split("\n")).toEqual(["Could not reach the running Pebblewick within 10 s"]);
  }, 40_000);

  it.each([{ signal: "SIGTERM" as const }, { signal: "SIGINT" as const }, { signal: "SIGHUP" as const }])(
    "ends with 0 on $signal",
    async ({ signal }) => {
      startFirst();
      expect(await mainWindowShown(5_000)).toBeDefined();
      first!.kill(signal);
      expect(await firstExit).toBe(0);
    },
  );
});

describe("main window lifecycle", () => {
  it("closing the main window only hides it and the program keeps running", async () => {
    startFirst();
    const windowId = await mainWindowShown(5_000);
    expect(windowId).toBeDefined();

    // The window manager's close (Alt+F4 in openbox) asks the window to close.
    execFileSync("xdotool", ["windowactivate", "--sync", windowId!, "key", "--clearmodifiers", "alt+F4"]);

    expect(await poll(() => (mapState(windowId!) === "IsUnMapped" ? true : undefined), 5_000)).toBe(true);
    await new Promise((wake) => setTimeout(wake, 500));
    expect(first?.exitCode).toBeNull();
    expect(startAgain().status).toBe(0);
    expect(await poll(() => (mapState(windowId!) === "IsViewable" ? true : undefined), 5_000)).toBe(true);
  });

  it("destroying the main window ends the program with 0", async () => {
    startFirst();
    const windowId = await mainWindowShown(5_000);
    expect(windowId).toBeDefined();

    execFileSync("xdotool", ["windowclose", windowId!]);

    expect(await firstExit).toBe(0);
  });
});
