import { execFileSync } from "node:child_process";
import { afterEach, describe, expect, it } from "vitest";
import { closeOnlineRoom, openOnlineRoom, type OnlineRoom } from "./support/onlineRoom";
import { glowShown, playRunning } from "./support/playGlow";
import { becomesTrue, poll } from "./support/poll";
import { screenPointOf } from "./support/roomGuest";
import { type Box, changedPixels, cropOf, rootSize, screenshot } from "./support/screen";
import { chatTitle, visibleWindowTitled, windowBox } from "./support/windows";

// Chat in online play in the real program: "/" opens the editor above the player's character,
// what is typed reaches the other player through the server, Esc gives the keys back to the
// window that had them and play goes on, while a click elsewhere ends chat and play alike.
const withoutCompositor = process.env["PEBBLEWICK_NO_COMPOSITOR"] === "1";
const pollEveryMs = 100;
const playAttempts = 6;
const chatShowsMs = 10_000;
// The character is drawn this far above its position; the editor stays clear of it.
const characterReach = 32;
const typed = "hi";
// Keys can still be lost while the freshly drawn page settles its focus; what it missed is typed again.
const typingAttempts = 4;
const typingArrivesMs = 3_000;
// The field's border alone is well over a thousand pixels.
const drawnEditorPixels = 500;

let room: OnlineRoom;

// The chat editor opened with "/" during play; undefined when play had ended by itself first.
async function chatOpenedDuringPlay(): Promise<string | undefined> {
  if (!(await playRunning(room.desktopEdge))) return undefined;
  execFileSync("xdotool", ["key", "slash"]);
  return poll(() => visibleWindowTitled(chatTitle), chatShowsMs, pollEveryMs);
}

async function openChat(): Promise<string | undefined> {
  let chat: string | undefined;
  for (let attempt = 0; attempt < playAttempts && chat === undefined; attempt += 1) {
    chat = await chatOpenedDuringPlay();
  }
  return chat;
}

// The editor's page has drawn: its field and help text stand out from the desktop behind. The
// chat window is built on the first "/", and until its page has loaded, keys typed into it are lost.
function editorDrawn(editor: Box): boolean {
  return changedPixels(screenshot(editor), cropOf(room.desktop, editor)) > drawnEditorPixels;
}

async function typeUntilTheGuestSees(): Promise<boolean> {
  for (let attempt = 0; attempt < typingAttempts; attempt += 1) {
    execFileSync("xdotool", ["type", "--delay", "50", typed]);
    const seen = () => room.guest.hostChat()?.includes(typed) === true;
    if (await becomesTrue(seen, typingArrivesMs, pollEveryMs)) return true;
  }
  return false;
}

function isShown(window: string): boolean {
  return visibleWindowTitled(chatTitle) === window;
}

afterEach(async () => {
  await closeOnlineRoom();
});

describe.skipIf(withoutCompositor)("chat in online play in the real program", () => {
  it("opens above the player, reaches the guest, and Esc gives the keys back with play going on", async () => {
    room = await openOnlineRoom();
    const chat = await openChat();
    expect(chat).toBeDefined();

    const snapshot = room.guest.lastSnapshot()!;
    const player = screenPointOf(room.guest.host()!.position, snapshot);
    const editor = windowBox(chat!);
    const { width } = rootSize();
    const centred = Math.min(Math.max(player.x, editor.width / 2), width - editor.width / 2);
    expect(Math.abs(editor.x + editor.width / 2 - centred)).toBeLessThanOrEqual(2);
    expect(editor.y + editor.height).toBeLessThanOrEqual(player.y - characterReach);

    expect(await becomesTrue(() => editorDrawn(editor), chatShowsMs, pollEveryMs)).toBe(true);
    expect(await typeUntilTheGuestSees()).toBe(true);

    execFileSync("xdotool", ["key", "Escape"]);
    expect(await becomesTrue(() => !isShown(chat!), chatShowsMs, pollEveryMs)).toBe(true);
    expect(await becomesTrue(() => room.guest.hostChat() === "", chatShowsMs, pollEveryMs)).toBe(true);
    expect(await becomesTrue(() => room.below.isActive(), 5_000, pollEveryMs)).toBe(true);
    expect(await becomesTrue(() => glowShown(room.desktopEdge), 5_000, pollEveryMs)).toBe(true);
  });

  it("a click elsewhere ends chat and leaves play off", async () => {
    room = await openOnlineRoom();
    const chat = await openChat();
    expect(chat).toBeDefined();

    // The top middle of the screen: the window below, far from the editor and the characters.
    const { width } = rootSize();
    execFileSync("xdotool", ["mousemove", String(Math.round(width / 2)), "200", "click", "1"]);
    expect(await becomesTrue(() => !isShown(chat!), chatShowsMs, pollEveryMs)).toBe(true);
    expect(await becomesTrue(() => room.below.isActive(), 5_000, pollEveryMs)).toBe(true);

    // Without play the window below gets the keys again.
    const pressesBefore = room.below.keyPresses("Left");
    execFileSync("xdotool", ["key", "Left"]);
    expect(await becomesTrue(() => room.below.keyPresses("Left") > pressesBefore, 5_000, pollEveryMs)).toBe(true);
    expect(glowShown(room.desktopEdge)).toBe(false);
  });
});
