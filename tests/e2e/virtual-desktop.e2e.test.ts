import { spawnSync } from "node:child_process";
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { makeTemporaryHome, removeTemporaryHome } from "./support/temporaryHome";

const scripts = resolve(import.meta.dirname, "../../scripts");

let home: string;

beforeEach(() => {
  home = makeTemporaryHome();
});

afterEach(async () => {
  await removeTemporaryHome(home);
});

function linesOf(file: string): string[] {
  return existsSync(file) ? readFileSync(file, "utf8").split("\n").filter(Boolean) : [];
}

// A command of the folder's own in front of the real ones on the PATH.
function commandInFront(name: string, body: string): NodeJS.ProcessEnv {
  const folder = join(home, "bin");
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, name), `#!/usr/bin/env bash\n${body}\n`);
  chmodSync(join(folder, name), 0o755);
  return { ...process.env, PATH: `${folder}:${process.env.PATH}` };
}

describe("scripts/with-display.sh", () => {
  it.each([0, 1, 75])("runs a command that exits %i once and ends with its status", (status) => {
    const runs = join(home, "runs");
    const run = spawnSync(
      join(scripts, "with-display.sh"),
      ["bash", "-c", `echo ran >>"$0"; exit ${status}`, runs],
      { encoding: "utf8", timeout: 60_000 },
    );
    expect(run.status).toBe(status);
    expect(linesOf(runs)).toHaveLength(1);
    expect(run.stderr).not.toMatch(/did not come up/);
  });

  it("tries a fresh display when the window manager does not come up, and never runs the command", () => {
    const starts = join(home, "openbox-starts");
    const runs = join(home, "runs");
    const run = spawnSync(join(scripts, "with-display.sh"), ["bash", "-c", 'echo ran >>"$0"', runs], {
      encoding: "utf8",
      timeout: 60_000,
      env: commandInFront("openbox", `echo started >>"${starts}"; echo "no display for me" >&2; exit 1`),
    });
    expect(run.status).toBe(75);
    expect(linesOf(starts)).toHaveLength(3);
    expect(linesOf(runs)).toHaveLength(0);
    expect(run.stderr).toMatch(/no display for me/);
    expect(run.stderr).toMatch(/the desktop did not come up in 3 attempts/);
  });
});
