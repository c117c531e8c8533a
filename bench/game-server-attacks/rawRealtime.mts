import { clientFrame, serverFrameReader, upgradedSocket } from "../../game-server/test/support/webSocketFrames";

const textOpcode = 0x1;
const character = (text: string) => text.charCodeAt(0);
// engine.io packet types, then socket.io's within an engine.io message.
const open = character("0");
const ping = character("2");
const message = character("4");
const connected = character("0");
const ack = character("3");
const connectError = character("4");

const answerTimeoutMs = 10_000;
// The id the flood's events carry: the server answers each, and no request waits for it.
const floodAckId = 999_999_999;

// `count` copies of an event asking for an answer, to be written together on any connection as
// often as wanted.
export function floodOf(event: string, payload: unknown, count: number): Buffer {
  return Buffer.concat(Array.from({ length: count }, () => clientFrame(`42${floodAckId}${JSON.stringify([event, payload])}`)));
}

// A realtime client written out by hand, speaking what the pages' client library speaks (socket.io
// packets in engine.io packets over one WebSocket), so that it can do what that library never
// would: stop reading, send a thousand events in one write, or answer a ping never heard.
export async function openRawRealtime(origin: string, accessToken: string, localAddress: string) {
  const { socket, rest } = await upgradedSocket(origin, "/socket.io/?EIO=4&transport=websocket", localAddress);
  const auth = { version: 2, token: accessToken, health: true, idleSnapshots: true };
  const waiting = new Map<number, (answer: unknown) => void>();
  let nextRequestId = 0;
  let answers = 0;
  let settleConnect: { resolve: () => void; reject: (error: Error) => void } | undefined;
  const sendText = (text: string) => socket.write(clientFrame(text));

  function onAck(packet: Buffer): void {
    answers += 1;
    const id = Number(/^\d+/.exec(packet.toString("latin1", 2, 24))?.[0]);
    const answer = waiting.get(id);
    if (answer === undefined) return;
    waiting.delete(id);
    answer((JSON.parse(packet.toString("utf8", 2 + String(id).length)) as unknown[])[0]);
  }

  const read = serverFrameReader((opcode, packet) => {
    if (opcode !== textOpcode) return;
    if (packet[0] === open) sendText(`40${JSON.stringify(auth)}`);
    else if (packet[0] === ping) sendText("3");
    else if (packet[0] !== message) return;
    else if (packet[1] === ack) onAck(packet);
    else if (packet[1] === connected) settleConnect?.resolve();
    else if (packet[1] === connectError) settleConnect?.reject(new Error(`The handshake was refused: ${packet.toString("utf8", 2)}`));
  });
  socket.once("close", () => settleConnect?.reject(new Error("The connection closed during the handshake.")));
  await new Promise<void>((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error("The handshake was not answered.")), answerTimeoutMs);
    settleConnect = {
      resolve() {
        clearTimeout(timer);
        resolve();
      },
      reject(error) {
        clearTimeout(timer);
        reject(error);
      },
    };
    read(rest);
    socket.on("data", read).resume();
  }).catch((error: unknown) => {
    socket.destroy();
    throw error;
  });
  settleConnect = undefined;

  return {
    socket,
    // An event and its answer; rejects when none comes in time.
    request(event: string, payload: unknown): Promise<unknown> {
      nextRequestId += 1;
      const id = nextRequestId;
      sendText(`42${id}${JSON.stringify([event, payload])}`);
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => {
          waiting.delete(id);
          reject(new Error(`${event} was not answered.`));
        }, answerTimeoutMs);
        waiting.set(id, (answer) => {
          clearTimeout(timer);
          resolve(answer);
        });
      });
    },
    answers: () => answers,
    // The kernel's receive buffer fills, and then the server's send buffer: the server must keep
    // what it sends to this client itself, or drop the client.
    stopReading: () => void socket.pause(),
    // Keeps the connection alive without reading: a pong that comes before the ping puts the
    // server's next ping off.
    pong: () => void sendText("3"),
    close: () => void socket.destroy(),
  };
}

export type RawRealtime = Awaited<ReturnType<typeof openRawRealtime>>;
