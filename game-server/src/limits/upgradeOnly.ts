import type { Socket } from "node:net";

const realtimeStart = Buffer.from("GET /socket.io/");
const headEnd = Buffer.from("\r\n\r\n");
// A WebSocket client's upgrade request is a few hundred bytes, sent in one write.
const largestHead = 2048;
const upgradeHeader = /\r\nupgrade:[ \t]*websocket[ \t]*\r\n/i;

export type FirstBytes = "upgrade" | "other" | "more";

// Whether a connection's first bytes are one realtime upgrade request and nothing after it (a
// WebSocket client sends nothing more before it is answered), or may still become one.
export function firstBytesVerdict(bytes: Buffer): FirstBytes {
  const start = Math.min(bytes.length, realtimeStart.length);
  if (!bytes.subarray(0, start).equals(realtimeStart.subarray(0, start))) return "other";
  // Judged alike whether the head came in one piece or in many.
  if (bytes.length > largestHead) return "other";
  const end = bytes.indexOf(headEnd);
  if (end < 0) return "more";
  if (end + headEnd.length !== bytes.length) return "other";
  return upgradeHeader.test(bytes.toString("latin1", 0, end + 2)) ? "upgrade" : "other";
}

// Hands a connection on to `parse` only if it opens with a realtime upgrade request; any other
// is ended before the HTTP parser sees it, so that no request pipelined on it is read. One that
// has not said enough by the deadline is ended too. Its owner watches for its errors.
export function passUpgradeOnly(socket: Socket, deadlineMs: number, parse: () => void, refused: () => void): void {
  let read = Buffer.alloc(0);
  const deadline = setTimeout(() => socket.destroy(), deadlineMs);
  const stop = () => {
    clearTimeout(deadline);
    socket.off("data", onData);
    socket.off("close", stop);
  };
  function onData(chunk: Buffer): void {
    read = Buffer.concat([read, chunk]);
    const verdict = firstBytesVerdict(read);
    if (verdict === "more") return;
    stop();
    if (verdict === "other") {
      refused();
      socket.destroy();
      return;
    }
    socket.pause();
    socket.unshift(read);
    parse();
    socket.resume();
  }
  socket.on("data", onData);
  socket.once("close", stop);
}
