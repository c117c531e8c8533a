import type { Socket } from "node:net";

// Why a realtime connection was let in only until its handshake shows who it is: a member coming
// back to its visit gets in whatever its address did or holds, and whatever the server holds.
export type Provision = "shut out" | "address full" | "server full";

// Such connections stay counted as plain HTTP connections; one whose handshake does not come is
// cut with every other connection that has not signed in in time.
export function createProvisionalConnections() {
  const held = new WeakMap<Socket, Provision>();
  return {
    hold(socket: Socket, provision: Provision): void {
      held.set(socket, provision);
    },
    // The connection's provision, once: its handshake decides.
    take(socket: Socket): Provision | undefined {
      const provision = held.get(socket);
      held.delete(socket);
      return provision;
    },
  };
}
