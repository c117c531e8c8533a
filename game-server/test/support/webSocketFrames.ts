import { randomBytes } from "node:crypto";
import { connect as connectTcp, type Socket } from "node:net";

// A TCP connection upgraded to a WebSocket by hand, handed over paused with the bytes that came
// after the server's answer, so that its owner reads every frame from the first. `localAddress`
// picks the client's own address, as another machine would have.
export async function upgradedSocket(origin: string, path: string, localAddress?: string) {
  const { hostname, port } = new URL(origin);
  const socket: Socket = connectTcp({ port: Number(port), host: hostname, ...(localAddress === undefined ? {} : { localAddress }) });
  socket.on("error", () => undefined);
  socket.write(
    `GET ${path} HTTP/1.1\r\nHost: ${hostname}:${port}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n` +
      `Sec-WebSocket-Key: ${randomBytes(16).toString("base64")}\r\nSec-WebSocket-Version: 13\r\n\r\n`,
  );
  let received = Buffer.alloc(0);
  const headEnd = await new Promise<number>((resolve, reject) => {
    const collect = (chunk: Buffer) => {
      received = Buffer.concat([received, chunk]);
      const end = received.indexOf("\r\n\r\n");
      if (end < 0) return;
      socket.off("data", collect).off("close", closed).pause();
      resolve(end + 4);
    };
    const closed = () => reject(new Error("The connection closed before the upgrade was answered."));
    socket.on("data", collect).once("close", closed);
  });
  const status = received.subarray(0, headEnd).toString("latin1");
  if (!status.startsWith("HTTP/1.1 101 ")) {
    socket.destroy();
    throw new Error(`The upgrade was refused: ${status.split("\r\n")[0] ?? ""}`);
  }
  return { socket, rest: received.subarray(headEnd) };
}

// A frame from a client (text unless told), masked with a key of zeros, which leaves the payload
// as it is.
export function clientFrame(text: string, opcode = 0x1): Buffer {
  const payload = Buffer.from(text, "utf8");
  if (payload.length > 0xffff) throw new Error("A frame this large is not needed here.");
  const length = payload.length < 126 ? [0x80 | payload.length] : [0x80 | 126, payload.length >> 8, payload.length & 0xff];
  return Buffer.concat([Buffer.from([0x80 | opcode, ...length]), Buffer.alloc(4), payload]);
}

// Takes what a server sends, chunk by chunk, and hands on each complete frame's opcode and
// payload (a server's frames are not masked).
export function serverFrameReader(onFrame: (opcode: number, payload: Buffer) => void): (chunk: Buffer) => void {
  let pending: Buffer = Buffer.alloc(0);
  return (chunk) => {
    const bytes = pending.length === 0 ? chunk : Buffer.concat([pending, chunk]);
    let at = 0;
    while (at + 2 <= bytes.length) {
      const short = (bytes[at + 1] ?? 0) & 0x7f;
      const headerLength = short === 126 ? 4 : short === 127 ? 10 : 2;
      if (at + headerLength > bytes.length) break;
      const length = short === 126 ? bytes.readUInt16BE(at + 2) : short === 127 ? Number(bytes.readBigUInt64BE(at + 2)) : short;
      const end = at + headerLength + length;
      if (end > bytes.length) break;
      onFrame((bytes[at] ?? 0) & 0x0f, bytes.subarray(at + headerLength, end));
      at = end;
    }
    pending = bytes.subarray(at);
  };
}
