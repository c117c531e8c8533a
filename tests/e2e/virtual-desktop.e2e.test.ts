import { spawnSync } from "node:child_process";
import { chmodSync, existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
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

  it("gives up at once when the display server ends before it has a display, and never runs the command", () => {
    const runs = join(home, "runs");
    const started = performance.now();
    const run = spawnSync(join(scripts, "with-display.sh"), ["bash", "-c", 'echo ran >>"$0"', runs], {
      encoding: "utf8",
      timeout: 60_000,
      env: commandInFront("Xvfb", "exit 1"),
    });
    expect(run.status).toBe(1);
    expect(run.stderr).toMatch(/Xvfb did not start/);
    expect(linesOf(runs)).toHaveLength(0);
    // Its wait for a display is 5 s, which only a server still running needs.
    expect(performance.now() - started).toBeLessThan(4000);
  });
});

// Whether the default keyring of the session's Secret Service is unlocked, asked without a prompt.
const defaultKeyringLocked = [
  "dbus-send --session --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets/aliases/default",
  "org.freedesktop.DBus.Properties.Get string:org.freedesktop.Secret.Collection string:Locked",
].join(" ");

describe("scripts/desktop-keyring.sh", () => {
  const folder = () => join(home, "state", "pebblewick", "virtual-desktop-keyring");

  // A run of the virtual desktop's keyring in a D-Bus session of its own, as make run starts it.
  function runWithKeyring() {
    return spawnSync("dbus-run-session", ["--", join(scripts, "desktop-keyring.sh"), "bash", "-c", defaultKeyringLocked], {
      encoding: "utf8",
      timeout: 60_000,
      env: { ...process.env, XDG_STATE_HOME: join(home, "state") },
    });
  }

  const setAside = () => readdirSync(join(folder(), "data")).filter((name) => name !== "keyrings");

  it("opens the keyring of the run before with the password kept beside it", () => {
    expect(runWithKeyring().stdout).toMatch(/boolean false/);
    const keyring = readFileSync(join(folder(), "data", "keyrings", "login.keyring"));

    const again = runWithKeyring();
    expect(again.status).toBe(0);
    expect(again.stdout).toMatch(/boolean false/);
    expect(again.stderr).not.toMatch(/set-aside|failed to unlock/);
    expect(readFileSync(join(folder(), "data", "keyrings", "login.keyring"))).toEqual(keyring);
    expect(setAside()).toEqual([]);
  });

  it("keeps a keyring whose password file is gone aside, says so and starts a new unlocked one", () => {
    expect(runWithKeyring().stdout).toMatch(/boolean false/);
    const keyring = readFileSync(join(folder(), "data", "keyrings", "login.keyring"));
    rmSync(join(folder(), "password"));

    const again = runWithKeyring();
    expect(again.status).toBe(0);
    expect(again.stdout).toMatch(/boolean false/);
    const [asideName, ...others] = setAside();
    expect(asideName).toMatch(/^keyrings-set-aside-\d{8}-\d{6}$/);
    expect(others).toEqual([]);
    const aside = join(folder(), "data", asideName!);
    expect(readFileSync(join(aside, "login.keyring"))).toEqual(keyring);
    expect(again.stderr.split("\n").filter((line) => line.includes(aside))).toHaveLength(1);
    expect(readFileSync(join(folder(), "password"), "utf8")).not.toBe("");
  });

  // A password file that no longer matches its keyring is not the script's to mend: the daemon's
  // own words say why the keyring stayed locked.
  it("shows what the daemon says when the password does not open the keyring", () => {
    expect(runWithKeyring().stdout).toMatch(/boolean false/);
    writeFileSync(join(folder(), "password"), "another password");

    const again = runWithKeyring();
    expect(again.stdout).toMatch(/boolean true/);
    expect(again.stderr).toMatch(/failed to unlock login keyring/);
    expect(setAside()).toEqual([]);
  });
});

describe("scripts/private-keyring.sh", () => {
  // Runs `driver` in a D-Bus session of its own, with the script as $0 and a keyring folder as $1.
  function inSession(driver: string) {
    return spawnSync(
      "dbus-run-session",
      ["--", "bash", "-c", driver, join(scripts, "private-keyring.sh"), join(home, "keyring")],
      { encoding: "utf8", timeout: 60_000 },
    );
  }

  const secretsOwned =
    "dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus " +
    "org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets | grep -o 'boolean [a-z]*'";
  const secretsOwner =
    "dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus " +
    "org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets | awk '/uint32/ { print $2 }'";

  it.each([
    { label: "unlocked with the password on its input", login: "", defaultKeyring: /boolean false/ },
    { label: "absent with --no-login", login: "--no-login", defaultKeyring: /Object does not exist/ },
  ])("says ready with the default keyring $label, and when stopped ends after leaving the bus", ({ login, defaultKeyring }) => {
    const run = inSession(`
      exec {service}< <(exec "$0" ${login} "$1" <<<test)
      pid=$!
      read -r line <&"$service"
      echo "said $line"
      ${defaultKeyringLocked} 2>&1
      kill -TERM "$pid"
      wait "$pid"
      echo "ended with $?"
      ${secretsOwned}`);
    expect(run.stdout).toMatch(/^said ready$/m);
    expect(run.stdout).toMatch(defaultKeyring);
    expect(run.stdout).toMatch(/^ended with 143\nboolean false$/m);
  });

  it("stops the service when the process that started it ends without a word", () => {
    const run = inSession(`
      bash -c '"$0" "$1" <<<test >"$1.said" & wait' "$0" "$1" &
      caller=$!
      for _ in $(seq 200); do grep -q ready "$1.said" 2>/dev/null && break; sleep 0.05; done
      daemon=$(${secretsOwner})
      kill -KILL "$caller"
      for _ in $(seq 200); do kill -0 "$daemon" 2>/dev/null || break; sleep 0.05; done
      kill -0 "$daemon" 2>/dev/null && echo "the daemon is left" || echo "the daemon has ended"
      ${secretsOwned}`);
    expect(run.stdout).toMatch(/^the daemon has ended\nboolean false$/m);
  });
});
