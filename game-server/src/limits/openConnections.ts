import type { Socket } from "node:net";
import { clientAddress } from "./clientAddress";

// Why a connection was not counted in: its address holds its share, or the server holds all it
// takes of this kind from every address together.
export type Admission = "admitted" | "address full" | "server full";

// How many connections each client address, and all of them together, hold; each counted from its
// admission until its TCP connection closes or it is let go, so that no way out of a connection
// leaves a count behind.
export function createOpenConnections(perAddress: number, total: number) {
  const open = new Map<string, number>();
  let held = 0;
  // The address is kept, as a closed socket no longer tells it.
  const counted = new WeakMap<Socket, string>();

  function letGo(socket: Socket): void {
    const address = counted.get(socket);
    if (address === undefined) return;
    counted.delete(socket);
    held -= 1;
    const left = (open.get(address) ?? 1) - 1;
    if (left > 0) open.set(address, left);
    else open.delete(address);
  }

  function count(socket: Socket, address: string): void {
    open.set(address, (open.get(address) ?? 0) + 1);
    held += 1;
    counted.set(socket, address);
    socket.once("close", () => letGo(socket));
  }

  return {
    // A socket already closed would never say so again, so it is not counted.
    admit(socket: Socket, { pastLimits = false } = {}): Admission {
      const address = clientAddress(socket);
      if (socket.destroyed || ((open.get(address) ?? 0) >= perAddress && !pastLimits)) return "address full";
      if (held >= total && !pastLimits) return "server full";
      count(socket, address);
      return "admitted";
    },
    letGo,
    counts: (socket: Socket): boolean => counted.has(socket),
  };
}
