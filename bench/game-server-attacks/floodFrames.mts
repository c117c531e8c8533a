import { randomUUID } from "node:crypto";
import { clientFrame } from "../../game-server/test/support/webSocketFrames";

// What the frame floods write, each as one buffer to write as often as wanted. No event asks for
// an answer: the server pays for reading and parsing alone.

// WebSocket pings, control frames that the WebSocket layer answers with a pong by itself, below
// engine.io's own heartbeat packets.
const pingOpcode = 0x9;
const pingFrame = clientFrame("", pingOpcode);
export const pingsPerWrite = 50;
export const pingFrames = Buffer.concat(Array.from({ length: pingsPerWrite }, () => pingFrame));

// A chat line four times the server's largest message (4 KiB), for a visit that is not the
// sender's: what a message past the limit costs before its connection is cut.
const largeMessageBytes = 16_000;
function chatOf(bytes: number): Buffer {
  const empty = `42${JSON.stringify(["player:chat", { visitId: randomUUID(), seq: 1, current: "", previous: "" }])}`;
  const text = empty.replace('"current":""', `"current":"${"a".repeat(bytes - empty.length)}"`);
  return clientFrame(text);
}
export const largeMessage = chatOf(largeMessageBytes);

// Small inputs, written a few together as the pace allows.
export const smallMessagesPerWrite = 4;
export const smallMessages = Buffer.concat(
  Array.from({ length: smallMessagesPerWrite }, (_, seq) =>
    clientFrame(`42${JSON.stringify(["player:input", { visitId: randomUUID(), seq: seq + 1, movement: { x: 1, y: 0 } }])}`),
  ),
);
