import type { IncomingMessage } from "node:http";
import type { Socket as TcpSocket } from "node:net";
import type { Socket } from "socket.io";

export type Connection = Socket["conn"];

// Each connection's TCP socket: the upgrade's request, which holds it, is dropped once the
// connection is in, as its headers would otherwise stay in memory for the connection's life.
const sockets = new WeakMap<Connection, TcpSocket>();

// Takes the socket from the request, and lets the request go.
export function connectionIn(connection: Connection): void {
  sockets.set(connection, connection.request.socket);
  (connection as { request: IncomingMessage | null }).request = null;
}

// The TCP socket of a connection that is in.
export function tcpOf(connection: Connection): TcpSocket {
  const tcp = sockets.get(connection);
  if (tcp === undefined) throw new Error("A connection's socket is looked up before the connection is in.");
  return tcp;
}

// Ends a connection at once, dropping what it has yet to send and to read. A polite close would
// wait for a peer that does not read, and go on reading one that floods; nothing already received
// is answered after this.
export function cutConnection(connection: Connection): void {
  const tcp = tcpOf(connection);
  connection.close(true);
  if (!tcp.destroyed) tcp.resetAndDestroy();
}
