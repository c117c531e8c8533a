import type { Socket } from "node:net";
import { clientAddress } from "./clientAddress";
import { createOpenConnections, type Admission } from "./openConnections";

// The plain HTTP connections of each client address and of all of them together. Past either
// limit a newcomer takes the place of the oldest connection that is not being answered: one whose
// request head has not all come, one kept alive and idle, or an upgrade still to show who it is.
// Requests held open, however many addresses hold them, then keep no one else out; a request
// being answered is never ended for a newcomer.
export function createPlainConnections(perAddress: number, total: number) {
  const open = createOpenConnections(perAddress, total);
  // Those that may be ended for a newcomer, oldest first (a Map keeps the order of its entries),
  // each with its address, which a closed socket no longer tells.
  const waiting = new Map<Socket, string>();
  const waitingOf = new Map<string, Set<Socket>>();
  // Requests of a connection being answered: pipelined ones follow each other.
  const answering = new WeakMap<Socket, number>();

  function wait(socket: Socket, address: string): void {
    waiting.set(socket, address);
    const own = waitingOf.get(address) ?? new Set<Socket>();
    own.add(socket);
    waitingOf.set(address, own);
  }

  function stopWaiting(socket: Socket): void {
    const address = waiting.get(socket);
    if (address === undefined) return;
    waiting.delete(socket);
    const own = waitingOf.get(address);
    own?.delete(socket);
    if (own?.size === 0) waitingOf.delete(address);
  }

  function letGo(socket: Socket): void {
    stopWaiting(socket);
    open.letGo(socket);
  }

  function oldestWaiting(admission: Admission, address: string): Socket | undefined {
    const candidates = admission === "server full" ? waiting.keys() : waitingOf.get(address)?.values();
    return candidates?.next().value;
  }

  return {
    admit(socket: Socket): Admission {
      const address = clientAddress(socket);
      let admission = open.admit(socket);
      // Both limits may be full: a newcomer may take two places, never more.
      for (let ended = 0; admission !== "admitted" && !socket.destroyed && ended < 2; ended += 1) {
        const oldest = oldestWaiting(admission, address);
        if (oldest === undefined) break;
        letGo(oldest);
        oldest.destroy();
        admission = open.admit(socket);
      }
      if (admission !== "admitted") return admission;
      wait(socket, address);
      socket.once("close", () => stopWaiting(socket));
      return admission;
    },
    requestStarted(socket: Socket): void {
      answering.set(socket, (answering.get(socket) ?? 0) + 1);
      stopWaiting(socket);
    },
    // Kept alive, the connection waits for its next request.
    requestEnded(socket: Socket): void {
      const left = (answering.get(socket) ?? 1) - 1;
      answering.set(socket, left);
      if (left === 0 && open.counts(socket) && !socket.destroyed) wait(socket, clientAddress(socket));
    },
    letGo,
  };
}
