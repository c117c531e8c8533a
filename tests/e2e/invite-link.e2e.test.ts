import { execFileSync } from "node:child_process";
import { resolve } from "node:path";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { GameServerProcess } from "../../pages/net/testing/gameServerProcess";
import { probeRoomClient, type RoomClientProbe } from "../../pages/net/testing/roomClientProbe";
import { TestKeyring } from "./support/keyring";
import { becomesTrue, poll } from "./support/poll";
import { Program, runAgain } from "./support/program";
import { startServerForProgram } from "./support/roomGuest";
import { environmentIn, makeTemporaryHome, removeTemporaryHome } from "./support/temporaryHome";
import { visibleMainWindow } from "./support/windows";

// A friend's room on the reference server, hosted by a client without a person, and the program
// opened with the room's invite link in the deep-link form, as the desktop opens a clicked link.
const bounds = { width: 1280, height: 800 };
const joinedMs = 30_000;
const registerScheme = resolve(import.meta.dirname, "../../scripts/register-scheme.sh");

let home: string;
let keyring: TestKeyring | undefined;
let server: GameServerProcess | undefined;
let friend: RoomClientProbe | undefined;
let program: Program | undefined;

async function hostFriendRoom(): Promise<string> {
  server = await startServerForProgram();
  friend = await probeRoomClient(server, "봇 친구");
  await friend.client.enter("room:host", { version: 2, bounds });
  return `pebblewick://join/${await server.inviteToken(friend.accessToken)}`;
}

function playersInFriendRoom(): number {
  return friend?.snapshots.at(-1)?.world.players.length ?? 0;
}

beforeEach(async () => {
  home = makeTemporaryHome();
  keyring = await TestKeyring.start(home);
});

afterEach(async () => {
  friend?.client.dispose();
  friend?.socket.disconnect();
  friend = undefined;
  await program?.stop();
  program = undefined;
  await server?.stop();
  server = undefined;
  await keyring?.stop();
  keyring = undefined;
  await removeTemporaryHome(home);
});

describe("invite links opened from the desktop", () => {
  it("a second start with a join link makes the running program join the room", async () => {
    const link = await hostFriendRoom();
    program = new Program(home, "show");
    expect(await poll(visibleMainWindow, 10_000)).toBeDefined();
    expect(playersInFriendRoom()).toBe(1);

    expect(runAgain(home, [link], 20_000).status).toBe(0);

    expect(await becomesTrue(() => playersInFriendRoom() === 2, joinedMs)).toBe(true);
  }, 90_000);

  // The desktop entry that `make run` installs, looked up by GIO as a desktop would on a click.
  it("a link opened through the desktop's handler reaches the running program", async () => {
    const link = await hostFriendRoom();
    program = new Program(home, "show");
    expect(await poll(visibleMainWindow, 10_000)).toBeDefined();
    execFileSync(registerScheme, { env: environmentIn(home) });

    execFileSync("gio", ["open", link], { env: environmentIn(home), timeout: 20_000 });

    expect(await becomesTrue(() => playersInFriendRoom() === 2, joinedMs)).toBe(true);
  }, 90_000);

  it("a first start with a join link joins the room once the page is up", async () => {
    const link = await hostFriendRoom();

    program = new Program(home, "show", [link]);

    expect(await becomesTrue(() => playersInFriendRoom() === 2, joinedMs)).toBe(true);
  }, 90_000);
});
