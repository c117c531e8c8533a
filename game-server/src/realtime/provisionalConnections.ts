import type { Socket } from "node:net";

// Why a realtime connection was let in only until its handshake shows who it is: a member coming
// back to its visit gets in whatever its address did or holds, and whatever the server holds.
export type Provision = "shut out" | "address full" | "server full";

// Such connections stay counted as plain HTTP connections, and each is ended unless its
// handshake comes within the deadline.
export function createProvisionalConnections(deadlineMs: number) {
  const held = new WeakMap<Socket, { provision: Provision; deadline: NodeJS.Timeout }>();
  return {
    hold(socket: Socket, provision: Provision): void {
      const deadline = setTimeout(() => socket.destroy(), deadlineMs);
      socket.once("close", () => clearTimeout(deadline));
      held.set(socket, { provision, deadline });
    },
    // The connection's provision, once: its handshake decides.
    take(socket: Socket): Provision | undefined {
      const entry = held.get(socket);
      if (entry === undefined) return undefined;
      held.delete(socket);
      clearTimeout(entry.deadline);
      return entry.provision;
    },
  };
}
