import type { Socket as TcpSocket } from "node:net";
import type { Duplex } from "node:stream";
import { createFrameCounter } from "./frameCounter";

const finalFrame = 0x80;
const textOpcode = 0x1;
// Opcodes from here on are control frames: pings, pongs and the close.
const firstControlOpcode = 0x8;

type SignInLimits = {
  signInTimeoutMs: number;
  // Ends a connection at once, and says why.
  cut: (socket: TcpSocket, why: string) => void;
};

// What a connection may hold before it has signed in: the pages send their namespace connection
// at once, a text message of one frame, and nothing more until it is answered. Whatever else came
// would be held until the sign-in ends: the parts of a binary event until its every attachment
// has come, the fragments of a message until its last. So anything else cuts the connection, read
// from the socket as it comes, before the WebSocket layer has put anything together; and one that
// has not signed in within its time is cut too, at once: a polite close would wait for a client
// that never answers it.
export function createSignInWatch({ signInTimeoutMs, cut }: SignInLimits) {
  const stops = new WeakMap<Duplex, () => void>();
  return {
    // Handed each socket as it becomes a WebSocket.
    upgraded(socket: Duplex): void {
      const tcp = socket as TcpSocket;
      const cutFor = (why: string) => {
        stop();
        cut(tcp, why);
      };
      const stopReading = watchFrames(tcp, cutFor);
      const late = setTimeout(() => cutFor("not signed in in time"), signInTimeoutMs);
      const stop = () => {
        stopReading();
        clearTimeout(late);
        tcp.off("close", stop);
      };
      tcp.once("close", stop);
      stops.set(socket, stop);
    },
    signedIn(socket: Duplex): void {
      stops.get(socket)?.();
      stops.delete(socket);
    },
  };
}

// `cut` is told once; the watch stops with what it returns.
function watchFrames(socket: Duplex, cut: (why: string) => void): () => void {
  let messages = 0;
  let unexpected = false;
  const frames = createFrameCounter(Infinity, (first) => {
    const opcode = first & 0x0f;
    if (opcode >= firstControlOpcode) return;
    messages += 1;
    unexpected ||= opcode !== textOpcode || (first & finalFrame) === 0 || messages > 1;
  });
  const onData = (chunk: Buffer) => {
    frames.count(chunk);
    // Cut already for its budgets, which read the chunk first.
    if (!unexpected || socket.destroyed) return;
    cut("for what they sent before signing in");
  };
  const stop = () => void socket.off("data", onData);
  socket.on("data", onData);
  return stop;
}
