import { randomBytes } from "node:crypto";
import { connect as connectTcp } from "node:net";
import { closeAfterTest } from "./harness";

const textOpcode = 0x1;
const closeOpcode = 0x8;
const socketIoPath = "/socket.io/?EIO=4&transport=websocket";

// A WebSocket client written out by hand, to do what the client library never would: send
// several messages in one write, which the server then reads in one go, or stop reading.
export async function openRawWebSocket(origin: string, path = socketIoPath) {
  const { hostname, port } = new URL(origin);
  const socket = connectTcp(Number(port), hostname);
  socket.on("error", () => undefined);
  closeAfterTest({ close: () => socket.destroy() });
  const ended = new Promise<void>((resolve) => socket.once("close", () => resolve()));
  socket.write(
    `GET ${path} HTTP/1.1\r\nHost: ${hostname}:${port}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n` +
      `Sec-WebSocket-Key: ${randomBytes(16).toString("base64")}\r\nSec-WebSocket-Version: 13\r\n\r\n`,
  );
  let pending: Buffer = Buffer.alloc(0);
  const texts: string[] = [];
  let closing = false;
  const head = await new Promise<string>((resolve) => {
    let status: string | undefined;
    socket.on("data", (chunk: Buffer) => {
      pending = Buffer.concat([pending, chunk]);
      if (status === undefined) {
        const end = pending.indexOf("\r\n\r\n");
        if (end < 0) return;
        status = pending.subarray(0, end).toString("latin1");
        pending = pending.subarray(end + 4);
        resolve(status);
      }
      const { complete, rest } = serverFrames(pending);
      pending = rest;
      for (const { opcode, payload } of complete) {
        if (opcode === textOpcode) texts.push(payload.toString("utf8"));
        if (opcode === closeOpcode) closing = true;
      }
    });
  });
  if (!head.startsWith("HTTP/1.1 101 ")) throw new Error(`The upgrade was refused: ${head.split("\r\n")[0] ?? ""}`);
  return {
    sendTogether: (texts: string[]) => socket.write(Buffer.concat(texts.map(clientFrame))),
    // The text messages the server sent, in order.
    texts: () => [...texts],
    // The server has begun its closing handshake.
    closing: () => closing,
    // Resolves once the TCP connection is gone, which a paused socket learns only when it reads.
    ended: () => ended,
    // Leaves what the server sends in the kernel's buffers, and then in the server's.
    pause: () => socket.pause(),
    resume: () => socket.resume(),
    localPort: () => socket.localPort,
    close: () => socket.destroy(),
  };
}

export type RawWebSocket = Awaited<ReturnType<typeof openRawWebSocket>>;

// A raw connection that has joined the socket.io namespace with `auth`.
export async function openRawSocketIo(origin: string, auth: unknown): Promise<RawWebSocket> {
  const raw = await openRawWebSocket(origin);
  raw.sendTogether([`40${JSON.stringify(auth)}`]);
  const deadline = Date.now() + 3000;
  while (!raw.texts().some((text) => text.startsWith("40{"))) {
    if (Date.now() > deadline) throw new Error(`No namespace connection: ${raw.texts().join(" | ")}`);
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  return raw;
}

// A text frame from a client, masked with a key of zeros, which leaves the payload as it is.
function clientFrame(text: string): Buffer {
  const payload = Buffer.from(text, "utf8");
  if (payload.length > 0xffff) throw new Error("A frame this large is not needed here.");
  const length = payload.length < 126 ? [0x80 | payload.length] : [0x80 | 126, payload.length >> 8, payload.length & 0xff];
  return Buffer.concat([Buffer.from([0x81, ...length]), Buffer.alloc(4), payload]);
}

// The complete frames at the start of what a server sent (its frames are not masked), and the rest.
function serverFrames(bytes: Buffer): { complete: { opcode: number; payload: Buffer }[]; rest: Buffer } {
  const complete: { opcode: number; payload: Buffer }[] = [];
  let at = 0;
  while (at + 2 <= bytes.length) {
    const short = (bytes[at + 1] ?? 0) & 0x7f;
    const headerLength = short === 126 ? 4 : short === 127 ? 10 : 2;
    if (at + headerLength > bytes.length) break;
    const length = short === 126 ? bytes.readUInt16BE(at + 2) : short === 127 ? Number(bytes.readBigUInt64BE(at + 2)) : short;
    if (at + headerLength + length > bytes.length) break;
    complete.push({ opcode: (bytes[at] ?? 0) & 0x0f, payload: bytes.subarray(at + headerLength, at + headerLength + length) });
    at += headerLength + length;
  }
  return { complete, rest: bytes.subarray(at) };
}
