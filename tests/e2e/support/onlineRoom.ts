import type { GameServerProcess } from "../../../pages/net/testing/gameServerProcess";
import { TestKeyring } from "./keyring";
import { hostRoomFromLobby } from "./lobby";
import { edgePatch } from "./playGlow";
import { becomesTrue } from "./poll";
import { Program } from "./program";
import { RoomGuest, startServerForProgram } from "./roomGuest";
import { rootSize, screenshot } from "./screen";
import { makeTemporaryHome, removeTemporaryHome } from "./temporaryHome";
import { WindowBelow } from "./windowBelow";
import { putMainWindowAway, visibleMainWindow } from "./windows";

// The program hosting a room on the reference server with one guest in it, the main window put
// away and a window below that has the keyboard, as a player at work would have it.
export type OnlineRoom = {
  program: Program;
  guest: RoomGuest;
  below: WindowBelow;
  mainWindow: string;
  // The screen and the glow's edge patch before the program drew anything.
  desktop: Buffer;
  desktopEdge: Buffer;
};

type Parts = {
  home: string;
  keyring?: TestKeyring;
  server?: GameServerProcess;
  program?: Program;
  guest?: RoomGuest;
  below?: WindowBelow;
};

let parts: Parts | undefined;

export async function openOnlineRoom(): Promise<OnlineRoom> {
  await closeOnlineRoom();
  const opened: Parts = { home: makeTemporaryHome() };
  parts = opened;
  opened.keyring = await TestKeyring.start(opened.home);
  const server = await startServerForProgram();
  opened.server = server;
  const below = await WindowBelow.open(rootSize(), ["keyboard"]);
  opened.below = below;
  const desktop = screenshot({ x: 0, y: 0, ...rootSize() });
  const desktopEdge = screenshot(edgePatch());
  const program = new Program(opened.home, "show");
  opened.program = program;

  const link = await hostRoomFromLobby();
  const guest = await RoomGuest.join(server, link);
  opened.guest = guest;
  if (!(await becomesTrue(() => guest.lastSnapshot()?.world.players.length === 2, 10_000))) {
    throw new Error("the guest never saw both players");
  }
  const mainWindow = visibleMainWindow();
  if (mainWindow === undefined) throw new Error("the main window is not on the screen");
  await putMainWindowAway();
  below.activate();
  return { program, guest, below, mainWindow, desktop, desktopEdge };
}

// Ends whatever the last opening started, in the reverse order.
export async function closeOnlineRoom(): Promise<void> {
  if (parts === undefined) return;
  const { home, keyring, server, program, guest, below } = parts;
  parts = undefined;
  guest?.stop();
  await program?.stop();
  below?.close();
  await server?.stop();
  await keyring?.stop();
  await removeTemporaryHome(home);
}
