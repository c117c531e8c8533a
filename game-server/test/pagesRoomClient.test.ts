import { describe, expect, it } from "vitest";
import type { WorldSnapshot } from "../../pages/game";
import { maxChatTextLength } from "../../pages/game/limits";
import { errorMessages } from "../../pages/net";
import { createRequestJson } from "../../pages/net/requestJson";
import { createRestClient } from "../../pages/net/restClient";
import { createRoomClientOn } from "../../pages/net/roomClient";
import { openRoomSocket } from "../../pages/net/roomSocket";
import { bounds, closeAfterTest, openSocket, register, sleep, testServer, waitFor } from "./support/harness";

const longestLine = (step: number) => `${step}`.padEnd(maxChatTextLength, "말");

const directions = [
  { x: 1, y: 0 },
  { x: 0, y: 1 },
  { x: -1, y: 0 },
  { x: 0, y: -1 },
] as const;

// The main page's own room client against the server with its usual budgets.
describe("the pages' room client", () => {
  it("playing as fast as a player can make it meets none of the server's budgets", async () => {
    const lines: string[] = [];
    const server = await testServer({ refusalLogMs: 100, log: (line) => lines.push(line) });
    const device = await register(server);
    const socket = openSocket(server, { version: 2, token: device.accessToken, health: true, idleSnapshots: true });
    const failures: string[] = [];
    const snapshots: WorldSnapshot[] = [];
    const client = createRoomClientOn(socket, {
      onSnapshot: (snapshot) => snapshots.push(snapshot),
      onFatal: (message) => failures.push(message),
      onStatus: (status) => failures.push(status),
    });
    await client.connect();
    await client.enter("room:host", { version: 2, bounds });
    // A room is entered at work; the player starts to play.
    await sleep(200);
    client.input({ kind: "play", seq: 0, movement: { x: 0, y: 0 } });

    // A new direction, a strike or a throw, and a new chat line at every tick it sends on.
    for (let step = 1; step <= 80; step += 1) {
      const movement = directions[step % directions.length] ?? directions[0];
      client.input({ kind: "input", seq: step, movement, action: step % 2 === 0 ? "melee" : "stone" });
      // The longest lines, in characters of three bytes each.
      client.chat(longestLine(step), longestLine(step - 1));
      await sleep(50);
    }

    expect(failures).toEqual([]);
    expect(lines.filter((line) => line.startsWith("from "))).toEqual([]);
    expect(snapshots.at(-1)?.lastProcessedSeq[device.deviceId]).toBeGreaterThan(40);
    client.dispose();
  });

  it("comes back to its visit after a drop with the token it began with, which has expired since", async () => {
    const hourMs = 60 * 60 * 1000;
    let now = Date.now();
    const server = await testServer({ accessTokenLifetimeMs: hourMs, clock: () => now });
    const device = await register(server);
    const offered: string[] = [];
    const accessToken = () => {
      offered.push(device.accessToken);
      return device.accessToken;
    };
    const reports: string[] = [];
    const client = createRoomClientOn(openRoomSocket(server.origin, accessToken), {
      onSnapshot: () => undefined,
      onFatal: (message) => reports.push(message),
      onStatus: (status) => reports.push(status),
    });
    closeAfterTest({ close: () => client.dispose() });
    await client.connect();
    await client.enter("room:host", { version: 2, bounds });

    now += hourMs;
    await expect(createRestClient(createRequestJson(server.origin)).fetchOwnRoom(device)).rejects.toThrow(errorMessages.UNAUTHORIZED);
    server.controls.dropTransport(device.deviceId);

    await waitFor(() => (reports.length >= 2 ? true : undefined));
    expect(reports).toEqual(["reconnecting", "recovered"]);
    expect(offered).toEqual([device.accessToken, device.accessToken]);
  });
});
