import type { Socket } from "node:net";
import type { Duplex } from "node:stream";
import { clientAddress } from "./clientAddress";
import type { Jobs } from "./spreadWork";

// Sockets whose ends are spread already. A connection is the plain connections' first, and the
// realtime layer's once upgraded, whether or not it has signed in; spread by both, its ends would
// reach their listeners a turn later than need be.
const spreading = new WeakSet<Duplex>();

// A socket's end and close reach their listeners (the HTTP parser and the answer it ends, the
// WebSocket, the realtime library, the rooms) as a job of `work`; `closing` hears of the close at
// once. Thousands of connections cut at once are all read in one turn of the loop, and each costs
// its listeners up to a millisecond: handed on at once, they held the rooms' ticks up for seconds.
export function spreadEnds(socket: Duplex, work: Jobs, closing: () => void = () => undefined): void {
  if (spreading.has(socket)) return;
  spreading.add(socket);
  // Taken now: a closed socket no longer tells it.
  const address = clientAddress(socket as Socket);
  const emit = socket.emit.bind(socket);
  socket.emit = (event: string | symbol, ...args: unknown[]): boolean => {
    if (event !== "end" && event !== "close") return emit(event, ...args);
    if (event === "close") closing();
    work.add(() => emit(event, ...args), address);
    return socket.listenerCount(event) > 0;
  };
}
