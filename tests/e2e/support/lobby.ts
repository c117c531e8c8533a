import { execFileSync, spawnSync } from "node:child_process";
import { poll } from "./poll";
import { visibleMainWindow, windowBox } from "./windows";

// The nickname field of the home page, from the top-left corner of the main window at its
// configured 800 x 600: the one place of the lobby a test has to click, as nothing else in the
// window takes the keyboard focus first.
const nicknameField = { x: 227, y: 491 };
const inviteLink = /^https?:\/\/[^/\s]+\/join\/[\w-]+$/;

function primarySelection(): string {
  return spawnSync("xclip", ["-o", "-selection", "primary"], { encoding: "utf8" }).stdout.trim();
}

function mainWindow(): string {
  const main = visibleMainWindow();
  if (main === undefined) throw new Error("the main window is not on the screen");
  return main;
}

// The home page is taller than the window: a Tab that reached a control further down scrolls it,
// and a click at a control's place would then hit what scrolled there. The wheel brings the top
// of the page back first, as a user would scroll back to what they look for.
const wheelUp = "4";
const wheelTurnsToTop = 10;

export function clickInMainWindow(point: { x: number; y: number }): void {
  const origin = windowBox(mainWindow());
  const at = [String(origin.x + point.x), String(origin.y + point.y)];
  execFileSync("xdotool", ["mousemove", ...at, "click", "--repeat", String(wheelTurnsToTop), wheelUp]);
  execFileSync("xdotool", ["click", "1"]);
}

// Opens the player's room as a user does: Enter in the nickname field connects, and the invite
// link the room shows is the next stop of Tab, which selects it (X's primary selection, as a
// user's paste with the middle button would take it). Every step is repeated until the link
// shows: the page may still be loading or connecting, and Enter in an open room changes nothing.
// A round without the main window on the screen (not mapped yet, or a window of the program a test
// before just stopped, on its way out) clicks nothing and waits for the next.
export async function hostRoomFromLobby(): Promise<string> {
  const link = await poll(
    () => {
      if (visibleMainWindow() === undefined) return undefined;
      clickInMainWindow(nicknameField);
      execFileSync("xdotool", ["key", "Return", "sleep", "0.5", "key", "Tab", "sleep", "0.3"]);
      const selected = primarySelection();
      return inviteLink.test(selected) ? selected : undefined;
    },
    60_000,
    1_000,
  );
  if (link === undefined) {
    const main = visibleMainWindow();
    const where = main === undefined ? "no main window" : `main window at ${JSON.stringify(windowBox(main))}`;
    throw new Error(`the lobby never showed an invite link (${where}, selection "${primarySelection()}")`);
  }
  return link;
}
