import type { Socket } from "node:net";
import { clientAddress } from "./clientAddress";

// How many connections each client address holds, each counted from its admission until its
// TCP connection closes or it is let go, so that no way out of a connection leaves a count behind.
export function createOpenConnections(perAddress: number) {
  const open = new Map<string, number>();
  // The address is kept, as a closed socket no longer tells it.
  const counted = new WeakMap<Socket, string>();

  function letGo(socket: Socket): void {
    const address = counted.get(socket);
    if (address === undefined) return;
    counted.delete(socket);
    const left = (open.get(address) ?? 1) - 1;
    if (left > 0) open.set(address, left);
    else open.delete(address);
  }

  return {
    // A socket already closed would never say so again, so it is not counted.
    admit(socket: Socket): boolean {
      const address = clientAddress(socket);
      const count = open.get(address) ?? 0;
      if (count >= perAddress || socket.destroyed) return false;
      open.set(address, count + 1);
      counted.set(socket, address);
      socket.once("close", () => letGo(socket));
      return true;
    },
    letGo,
  };
}
