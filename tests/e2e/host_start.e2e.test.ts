import { execFileSync } from "node:child_process";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { becomesTrue, poll, sleep } from "./support/poll";
import { Program, runAgain } from "./support/program";
import { makeTemporaryHome, removeTemporaryHome } from "./support/temporaryHome";
import { mainWindows, mapState, minimizeWindow, visibleMainWindow } from "./support/windows";

let home: string;
let first: Program | undefined;

function startFirst(): Program {
  first = new Program(home);
  return first;
}

function startAgain(args: string[] = [], timeout = 20_000) {
  return runAgain(home, args, timeout);
}

async function mainWindowShown(deadlineMs: number): Promise<string | undefined> {
  return poll(visibleMainWindow, deadlineMs);
}

beforeEach(() => {
  home = makeTemporaryHome();
});

afterEach(async () => {
  await first?.stop();
  first = undefined;
  await removeTemporaryHome(home);
});

describe("process start and single instance", () => {
  it("maps the main window within 5 s of start", async () => {
    startFirst();
    expect(await mainWindowShown(5_000)).toBeDefined();
  });

  const unmap = (id: string) => execFileSync("xdotool", ["windowunmap", "--sync", id]);
  it.each([
    { label: "minimized", putAway: minimizeWindow, args: [] },
    { label: "hidden", putAway: unmap, args: [] },
    // GApplication's own option is an argument like any other: no link, so main comes forward.
    { label: "hidden (--gapplication-service)", putAway: unmap, args: ["--gapplication-service"] },
  ])("a second start exits 0 and brings back a $label main window", async ({ putAway, args }) => {
    const program = startFirst();
    const windowId = await mainWindowShown(5_000);
    expect(windowId).toBeDefined();
    await putAway(windowId!);
    expect(mapState(windowId!)).toBe("IsUnMapped");

    const second = startAgain(args);
    expect(second.status).toBe(0);
    expect(await becomesTrue(() => mapState(windowId!) === "IsViewable", 5_000)).toBe(true);
    expect(program.exitCode).toBeNull();
  });

  it("a second start with an invite link hands it over, exits 0 and opens no window", async () => {
    startFirst();
    const windowId = await mainWindowShown(5_000);
    expect(windowId).toBeDefined();
    unmap(windowId!);
    const second = startAgain(["pebblewick://join/AbCdEfGhIjKlMnOpQrStUvWxYz0123456789-_AbCdE"]);
    expect(second.status).toBe(0);
    expect(await becomesTrue(() => mapState(windowId!) === "IsViewable", 5_000)).toBe(true);
    // The window manager takes the shown window in again, moving it into a new frame, and a search
    // of the window tree meanwhile may miss it: the count is read once that has settled.
    expect(await becomesTrue(() => mainWindows().length === 1, 5_000)).toBe(true);
    await sleep(300);
    expect(mainWindows()).toHaveLength(1);
  });

  it("a second start that cannot reach the first ends with 0 and one line after 10 s", async () => {
    const program = startFirst();
    expect(await mainWindowShown(5_000)).toBeDefined();
    program.kill("SIGSTOP");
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
      const program = startFirst();
      expect(await mainWindowShown(5_000)).toBeDefined();
      program.kill(signal);
      expect(await program.exit).toBe(0);
    },
  );
});

// The window manager's close (Alt+F4 in openbox) asks the window to close. Now and then, on a
// busy machine, openbox left the window alone after the first press; the user would press again.
async function closedWithTheWindowManagersKey(windowId: string): Promise<boolean> {
  for (let press = 0; press < 3; press++) {
    execFileSync("xdotool", ["windowactivate", "--sync", windowId, "key", "--clearmodifiers", "alt+F4"]);
    if (await becomesTrue(() => mapState(windowId) === "IsUnMapped", 2_000)) return true;
  }
  return false;
}

describe("main window lifecycle", () => {
  it("closing the main window only hides it and the program keeps running", async () => {
    const program = startFirst();
    const windowId = await mainWindowShown(5_000);
    expect(windowId).toBeDefined();

    expect(await closedWithTheWindowManagersKey(windowId!)).toBe(true);
    await sleep(500);
    expect(program.exitCode).toBeNull();
    expect(startAgain().status).toBe(0);
    expect(await becomesTrue(() => mapState(windowId!) === "IsViewable", 5_000)).toBe(true);
  });

  it("destroying the main window ends the program with 0", async () => {
    const program = startFirst();
    const windowId = await mainWindowShown(5_000);
    expect(windowId).toBeDefined();

    execFileSync("xdotool", ["windowclose", windowId!]);

    expect(await program.exit).toBe(0);
  });
});
