import type { Socket } from "node:net";

export type Held = { address: string; since: number };

// Connections in the order they came in, each with its address and since when it has held its
// place; the oldest of every address or of one is found at once (a Map keeps the order of its
// entries). Each is kept with its address, which a closed socket no longer tells.
export function createHeldPlaces() {
  const all = new Map<Socket, Held>();
  const ofAddress = new Map<string, Map<Socket, Held>>();

  function remove(socket: Socket): void {
    const held = all.get(socket);
    if (held === undefined) return;
    all.delete(socket);
    const own = ofAddress.get(held.address);
    own?.delete(socket);
    if (own?.size === 0) ofAddress.delete(held.address);
  }

  return {
    // Last in the order, whatever its place was before.
    add(socket: Socket, address: string, since: number): void {
      remove(socket);
      const held = { address, since };
      all.set(socket, held);
      const own = ofAddress.get(address) ?? new Map<Socket, Held>();
      own.set(socket, held);
      ofAddress.set(address, own);
    },
    remove,
    // The oldest of all, or of `address` when given.
    oldest(address?: string): [Socket, Held] | undefined {
      const entries = address === undefined ? all.entries() : ofAddress.get(address)?.entries();
      return entries?.next().value;
    },
  };
}
