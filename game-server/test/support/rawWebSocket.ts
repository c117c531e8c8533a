import { randomBytes } from "node:crypto";
import { connect as connectTcp } from "node:net";

const closeOpcode = 0x8;

// A WebSocket client written out by hand, to send what the client library never would: several
// messages in one write, which the server then reads in one go.
export async function openRawWebSocket(origin: string, path: string) {
  const { hostname, port } = new URL(origin);
  const socket = connectTcp(Number(port), hostname);
  socket.on("error", () => undefined);
  socket.write(
    `GET ${path} HTTP/1.1\r\nHost: ${hostname}:${port}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n` +
      `Sec-WebSocket-Key: ${randomBytes(16).toString("base64")}\r\nSec-WebSocket-Version: 13\r\n\r\n`,
  );
  let received = Buffer.alloc(0);
  socket.on("data", (chunk: Buffer) => (received = Buffer.concat([received, chunk])));
  const headEnd = await new Promise<number>((resolve) => {
    const look = () => {
      const end = received.indexOf("\r\n\r\n");
      if (end >= 0) resolve(end + 4);
      else socket.once("data", look);
    };
    socket.once("data", look);
  });
  const status = received.subarray(0, headEnd).toString("latin1");
  if (!status.startsWith("HTTP/1.1 101 ")) throw new Error(`The upgrade was refused: ${status.split("\r\n")[0] ?? ""}`);
  received = received.subarray(headEnd);
  return {
    sendTogether: (texts: string[]) => socket.write(Buffer.concat(texts.map(clientFrame))),
    // The server has begun its closing handshake.
    closing: () => serverOpcodes(received).includes(closeOpcode),
    close: () => socket.destroy(),
  };
}

// A text frame from a client, masked with a key of zeros, which leaves the payload as it is.
function clientFrame(text: string): Buffer {
  const payload = Buffer.from(text, "utf8");
  if (payload.length > 0xffff) throw new Error("A frame this large is not needed here.");
  const length = payload.length < 126 ? [0x80 | payload.length] : [0x80 | 126, payload.length >> 8, payload.length & 0xff];
  return Buffer.concat([Buffer.from([0x81, ...length]), Buffer.alloc(4), payload]);
}

// The opcodes of the complete frames a server sent (its frames are not masked).
function serverOpcodes(bytes: Buffer): number[] {
  const opcodes: number[] = [];
  let at = 0;
  while (at + 2 <= bytes.length) {
    const short = (bytes[at + 1] ?? 0) & 0x7f;
    const headerLength = short === 126 ? 4 : short === 127 ? 10 : 2;
    if (at + headerLength > bytes.length) break;
    const length = short === 126 ? bytes.readUInt16BE(at + 2) : short === 127 ? Number(bytes.readBigUInt64BE(at + 2)) : short;
    if (at + headerLength + length > bytes.length) break;
    opcodes.push((bytes[at] ?? 0) & 0x0f);
    at += headerLength + length;
  }
  return opcodes;
}
