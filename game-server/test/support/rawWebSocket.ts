import { closeAfterTest, waitFor } from "./harness";
import { clientFrame, serverFrameReader, upgradedSocket } from "./webSocketFrames";

const textOpcode = 0x1;
const closeOpcode = 0x8;
const pongOpcode = 0xa;
const socketIoPath = "/socket.io/?EIO=4&transport=websocket";

// A WebSocket client written out by hand, to do what the client library never would: send
// several messages in one write, which the server then reads in one go, or stop reading.
// `localAddress` picks the client's own address, as another machine would have.
export async function openRawWebSocket(origin: string, path = socketIoPath, localAddress?: string) {
  const { socket, rest } = await upgradedSocket(origin, path, localAddress);
  closeAfterTest({ close: () => socket.destroy() });
  const ended = new Promise<void>((resolve) => socket.once("close", () => resolve()));
  const texts: string[] = [];
  let closing = false;
  let pongs = 0;
  const read = serverFrameReader((opcode, payload) => {
    if (opcode === textOpcode) texts.push(payload.toString("utf8"));
    if (opcode === closeOpcode) closing = true;
    if (opcode === pongOpcode) pongs += 1;
  });
  read(rest);
  socket.on("data", read).resume();
  return {
    sendTogether: (messages: string[], opcode = textOpcode) =>
      socket.write(Buffer.concat(messages.map((message) => clientFrame(message, opcode)))),
    // The text messages the server sent, in order.
    texts: () => [...texts],
    pongs: () => pongs,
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
export async function openRawSocketIo(origin: string, auth: unknown, localAddress?: string): Promise<RawWebSocket> {
  const raw = await openRawWebSocket(origin, socketIoPath, localAddress);
  raw.sendTogether([`40${JSON.stringify(auth)}`]);
  await waitFor(() => raw.texts().find((text) => text.startsWith("40{"))).catch(() => {
    throw new Error(`No namespace connection: ${raw.texts().join(" | ")}`);
  });
  return raw;
}
