import { execFileSync } from "node:child_process";
import { afterEach, describe, expect, it } from "vitest";
import { clickInMainWindow } from "./support/lobby";
import { closeOnlineRoom, openOnlineRoom, type OnlineRoom } from "./support/onlineRoom";
import { playRunning } from "./support/playGlow";
import { becomesTrue } from "./support/poll";
import { type Point, screenPointOf } from "./support/roomGuest";
import { type Box, changedPixels, cropOf, meanLevel, onScreen, rootSize, screenshot } from "./support/screen";
import { settledWindowBox, windowBox } from "./support/windows";

// The online road in the real program against the reference server on loopback: the lobby opens
// the player's room, a friend's client joins by the room's invite link, the overlay draws both
// characters from the server's snapshots, a held key walks the player on the server, and ending
// the program takes the player out of the room.
const withoutCompositor = process.env["PEBBLEWICK_NO_COMPOSITOR"] === "1";
const pollEveryMs = 100;
// The exit button in the main window's header, from its top-left corner at 800 x 600.
const exitButton = { x: 755, y: 25 };
// The exit dialog's backdrop, black at 50 %, shades the light page to about half its level.
const shadedPageLevel = 160;
// A character is drawn in a cell of about this size above its position.
const characterReach = 32;
// Far more pixels than the anti-aliased edge of anything but a drawn character.
const drawnPixels = 150;
// The player stands near the left wall, so the walk goes right.
const moveKey = "Right";
const holdMs = 600;
const walkedUnits = 40;
const walkArrivesMs = 5_000;
const playAttempts = 6;
// A player whose connection merely dropped stays in the room for the server's 30 s resume
// grace; a room that ends well within it was left on purpose.
const leftRoomMs = 15_000;
const programEndsMs = 10_000;

let room: OnlineRoom;

function aroundCharacter(point: Point): Box {
  const { width, height } = rootSize();
  const x = Math.max(0, point.x - characterReach);
  const y = Math.max(0, point.y - 2 * characterReach);
  return { x, y, width: Math.min(2 * characterReach, width - x), height: Math.min(2 * characterReach, height - y) };
}

// Whether the overlay shows a character where the guest's latest snapshot puts this player.
function drawnWhereTheServerSays(position: Point | undefined): boolean {
  const snapshot = room.guest.lastSnapshot();
  if (snapshot === undefined || position === undefined) return false;
  const box = aroundCharacter(screenPointOf(position, snapshot));
  return changedPixels(screenshot(box), cropOf(room.desktop, box)) > drawnPixels;
}

type Walk = { keysSeenBelow: number };

// One hold of the movement key during play; undefined when play was not running or the player
// did not walk, as when play ended by itself before the key was pressed.
async function walkDuringPlay(): Promise<Walk | undefined> {
  if (!(await playRunning(room.desktopEdge))) return undefined;
  const from = room.guest.host()?.position.x;
  if (from === undefined) return undefined;
  const pressesBefore = room.below.keyPresses(moveKey);
  execFileSync("xdotool", ["keydown", moveKey, "sleep", String(holdMs / 1000), "keyup", moveKey]);
  // The server applies the input a moment later; on a loaded machine well after the key is up.
  const walked = await becomesTrue(
    () => (room.guest.host()?.position.x ?? from) - from > walkedUnits,
    walkArrivesMs,
    pollEveryMs,
  );
  return walked ? { keysSeenBelow: room.below.keyPresses(moveKey) - pressesBefore } : undefined;
}

afterEach(async () => {
  await closeOnlineRoom();
});

describe.skipIf(withoutCompositor)("the online road in the real program", () => {
  it("hosts from the lobby, draws a joined guest, walks on the server and leaves the room on exit", async () => {
    room = await openOnlineRoom();
    const { guest } = room;
    expect(await becomesTrue(() => drawnWhereTheServerSays(guest.host()?.position), 10_000, pollEveryMs)).toBe(true);
    expect(await becomesTrue(() => drawnWhereTheServerSays(guest.self()?.position), 10_000, pollEveryMs)).toBe(true);

    let walk: Walk | undefined;
    for (let attempt = 0; attempt < playAttempts && walk === undefined; attempt += 1) {
      walk = await walkDuringPlay();
    }
    expect(walk).toBeDefined();
    expect(walk!.keysSeenBelow).toBe(0);

    // With a guest in the room the exit asks first; its dialog focuses "취소", and Tab reaches "종료".
    // The window manager may move the main window as it comes back, before the click and again as
    // the dialog raises it, so the page is looked at wherever it is at each look.
    execFileSync("xdotool", ["windowactivate", "--sync", room.mainWindow]);
    const pageLevel = () => meanLevel(screenshot(onScreen(windowBox(room.mainWindow))));
    await settledWindowBox(room.mainWindow);
    expect(pageLevel()).toBeGreaterThan(shadedPageLevel);
    clickInMainWindow(exitButton);
    expect(await becomesTrue(() => pageLevel() < shadedPageLevel, 10_000, pollEveryMs)).toBe(true);
    execFileSync("xdotool", ["key", "Tab", "key", "Return"]);

    expect(await becomesTrue(() => guest.endCodes.includes("HOST_OFFLINE"), leftRoomMs, pollEveryMs)).toBe(true);
    const stillRunning = new Promise((done) => setTimeout(() => done("still running"), programEndsMs));
    expect(await Promise.race([room.program.exit, stillRunning])).toBe(0);
  });
});
