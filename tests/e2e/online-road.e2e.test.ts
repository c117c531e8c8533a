import { execFileSync } from "node:child_process";
import { afterEach, describe, expect, it } from "vitest";
import { closeOnlineRoom, openOnlineRoom, type OnlineRoom } from "./support/onlineRoom";
import { playRunning } from "./support/playGlow";
import { becomesTrue } from "./support/poll";
import { type Point, screenPointOf } from "./support/roomGuest";
import { type Box, changedPixels, cropOf, rootSize, screenshot } from "./support/screen";

// The online road in the real program against the reference server on loopback: the lobby opens
// the player's room, a friend's client joins by the room's invite link, the overlay draws both
// characters from the server's snapshots, and a held key walks the player on the server.
const withoutCompositor = process.env["PEBBLEWICK_NO_COMPOSITOR"] === "1";
const pollEveryMs = 100;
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

// Hosting from the lobby on a freshly started desktop has now and then never shown the invite
// link, an open question; a failed run is tried again from a new program and server.
describe.skipIf(withoutCompositor)("the online road in the real program", { retry: 2 }, () => {
  it("hosts from the lobby, draws a joined guest and walks on the server", async () => {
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
  });
});
