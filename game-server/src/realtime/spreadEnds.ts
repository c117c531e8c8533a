import type { Duplex } from "node:stream";
import type { Jobs } from "../limits/spreadWork";

// A socket's end and close reach its listeners (the WebSocket, the realtime library, the rooms)
// as a job of `work`. Thousands of connections that drop at once are all read in one turn of the
// loop, and each costs its listeners a tenth of a millisecond: handed on at once, they held the
// rooms' ticks up for seconds.
export function spreadEnds(socket: Duplex, work: Jobs): void {
  const emit = socket.emit.bind(socket);
  socket.emit = (event: string | symbol, ...args: unknown[]): boolean => {
    if (event !== "end" && event !== "close") return emit(event, ...args);
    work.add(() => emit(event, ...args));
    return socket.listenerCount(event) > 0;
  };
}
