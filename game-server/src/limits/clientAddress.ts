import type { Socket } from "node:net";
import { addressKey } from "./addressKey";

// The address a client's budgets and refusals are counted under. A socket that has already closed
// no longer tells it; such sockets share one name.
export function clientAddress(socket: Socket): string {
  return socket.remoteAddress === undefined ? "an unknown address" : addressKey(socket.remoteAddress);
}
