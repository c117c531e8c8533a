import { spawn } from "node:child_process";
import { createInterface } from "node:readline";
import { describe, expect, it } from "vitest";
import { errorMessages } from "../../pages/net";
import type { GameServer } from "../src/server";
import { bounds, closeAfterTest, inviteToken, registeredClient, testServer, waitFor } from "./support/harness";

// `npm run bot -- LINK COUNT` as a person runs it beside a friend's room: its lines as they come,
// and how it ended.
function runBots(link: string, count: number) {
  const child = spawn(process.execPath, ["--import", "tsx", "src/botMain.ts", link, String(count)], {
    cwd: new URL("..", import.meta.url),
    stdio: ["ignore", "pipe", "inherit"],
  });
  closeAfterTest({ close: () => child.kill("SIGKILL") });
  const lines: string[] = [];
  createInterface({ input: child.stdout }).on("line", (line) => lines.push(line));
  const exited = new Promise<number | null>((resolve) => child.once("exit", (code) => resolve(code)));
  return { lines, exited };
}

describe("the bot command", () => {
  it.each([
    {
      end: "the room closes",
      act: (server: GameServer, ownerDeviceId: string) => void server.controls.closeRoom(ownerDeviceId, "HOST_OFFLINE"),
      why: `${errorMessages.HOST_OFFLINE} (HOST_OFFLINE)`,
    },
    {
      end: "the server stops",
      act: (server: GameServer) => void server.close(),
      why: errorMessages.CONNECTION_LOST,
    },
  ])("says why each bot stopped and ends when $end", async ({ act, why }) => {
    const server = await testServer();
    const host = await registeredClient(server, "호스트");
    await host.client.ack("room:host", { version: 2, bounds });
    const bots = runBots(`${server.origin}/join/${await inviteToken(server, host.device.accessToken)}`, 6);
    await waitFor(() => (bots.lines.length === 6 ? true : undefined), 20_000);
    expect(bots.lines.filter((line) => / joined$/.test(line))).toHaveLength(5);
    expect(bots.lines.at(-1)).toBe(`봇 6 did not join: ${errorMessages.ROOM_FULL}`);
    // They play before they are stopped.
    await waitFor(() => {
      const seqs = host.client.snapshots.at(-1)?.lastProcessedSeq ?? {};
      return Object.values(seqs).filter((seq) => seq > 0).length === 5 ? true : undefined;
    }, 10_000);

    act(server, host.device.deviceId);

    expect(await bots.exited).toBe(0);
    const left = bots.lines.slice(6);
    expect(left).toHaveLength(5);
    for (const line of left) expect(line).toMatch(new RegExp(`^봇 [1-5] \\([0-9a-f-]{36}\\) left: ${why.replace(/[().]/g, "\\$&")}$`));
  }, 30_000);
});
