import { subscribe, unsubscribe } from "node:diagnostics_channel";
import type { Socket } from "node:net";
import { closeAfterTest } from "./harness";

const accepts = "net.server.socket";

// The server's side of each TCP connection a server of this process accepts from now until the
// test ends, found by the client's port.
export function watchServerSockets(serverPort: number) {
  const sockets = new Map<number, Socket>();
  const accepted = (message: unknown) => {
    const { socket } = message as { socket: Socket };
    if (socket.localPort === serverPort) sockets.set(socket.remotePort ?? 0, socket);
  };
  subscribe(accepts, accepted);
  closeAfterTest({ close: () => unsubscribe(accepts, accepted) });
  const serverSide = (clientPort: number): Socket => {
    const socket = sockets.get(clientPort);
    if (socket === undefined) throw new Error(`No connection from port ${clientPort} was accepted.`);
    return socket;
  };
  return {
    accepted: (clientPort: number): boolean => sockets.has(clientPort),
    // The bytes the server has read from the client and keeps in the socket's buffer, not handed
    // on: a socket that reads on hands on each chunk as it is read. (What the kernel holds is not
    // counted: that may be only waiting for the server's next turn.)
    keptUnhanded: (clientPort: number): number => serverSide(clientPort).readableLength,
    // The bytes of answers the server keeps for the client, past what the kernel has taken.
    keptUnsent: (clientPort: number): number => serverSide(clientPort).writableLength,
    // The bytes the server has written to the client, those it keeps included.
    sent: (clientPort: number): number => serverSide(clientPort).bytesWritten,
    closed: (clientPort: number): boolean => serverSide(clientPort).destroyed,
  };
}
