import { describe, expect, it } from "vitest";
import type { GameServer } from "../src/server";
import { closeAfterTest, register, sleep, testServer, waitFor } from "./support/harness";
import { clientFrame, upgradedSocket } from "./support/webSocketFrames";

const binaryOpcode = 0x2;
const attachment = "a".repeat(4096);
const connectPacket = (token: string) => `40${JSON.stringify({ version: 2, token, health: true, idleSnapshots: true })}`;

// A WebSocket upgraded by hand, and whether the server has closed it within a while.
async function unsignedConnection(server: GameServer, localAddress?: string) {
  const { socket } = await upgradedSocket(server.origin, "/socket.io/?EIO=4&transport=websocket", localAddress);
  closeAfterTest({ close: () => socket.destroy() });
  const closed = new Promise<string>((resolve) => socket.once("close", () => resolve("closed")));
  socket.resume();
  return {
    send: (frames: Buffer[]) => socket.write(Buffer.concat(frames)),
    within: (milliseconds: number) => Promise.race([closed, sleep(milliseconds).then(() => "still open")]),
  };
}

describe("a connection that has not signed in", () => {
  it.each([
    { label: "a binary event's attachments", frames: () => [clientFrame(`451-["chat",{"_placeholder":true,"num":0}]`), clientFrame(attachment, binaryOpcode)] },
    { label: "a binary message", frames: () => [clientFrame(attachment, binaryOpcode)] },
    // The final bit unset: the rest of the message is still to come.
    { label: "the first fragment of a message", frames: () => [Buffer.from([0x01, 0x80 | 3, 0, 0, 0, 0, ...Buffer.from("42[")])] },
    { label: "a second message before its sign-in is answered", frames: () => [clientFrame("40"), clientFrame('42["chat"]')] },
  ])("is cut for $label, before its time to sign in is up", async ({ frames }) => {
    const lines: string[] = [];
    const server = await testServer({ signInTimeoutMs: 60_000, refusalLogMs: 100, log: (line) => lines.push(line) });
    const connection = await unsignedConnection(server);

    connection.send(frames());

    expect(await connection.within(2000)).toBe("closed");
    await waitFor(() => lines.find((line) => line.includes(": 1 connections cut for what they sent before signing in")));
  });

  it("is closed once its time to sign in is up, while the pages' own sign-in goes through", async () => {
    const server = await testServer({ signInTimeoutMs: 300 });
    // From an address of its own: its cut costs its address its handshakes.
    const silent = await unsignedConnection(server, "127.0.0.2");
    const device = await register(server);
    const signing = await unsignedConnection(server);

    signing.send([clientFrame(connectPacket(device.accessToken))]);

    expect(await silent.within(2000)).toBe("closed");
    expect(await signing.within(500)).toBe("still open");
  });
});
