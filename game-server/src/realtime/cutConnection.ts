import type { Socket } from "socket.io";

export type Connection = Socket["conn"];

// Ends a connection at once, dropping what it has yet to send and to read. A polite close would
// wait for a peer that does not read, and go on reading one that floods; nothing already received
// is answered after this.
export function cutConnection(connection: Connection): void {
  const tcp = connection.request.socket;
  connection.close(true);
  if (!tcp.destroyed) tcp.resetAndDestroy();
}
