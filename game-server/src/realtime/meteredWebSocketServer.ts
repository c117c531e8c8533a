import type { IncomingMessage } from "node:http";
import type { Duplex } from "node:stream";
import { WebSocketServer, type ServerOptions, type WebSocket } from "ws";

// The WebSocket server of the realtime interface, which tells `upgraded` of each connection's TCP
// socket as it becomes a WebSocket, so that what the client sends is counted from then on. Pings
// are left to `upgraded` to answer: a pong is an answer like any other, and waits with them for a
// client that does not read.
//
// By default the WebSocket server hands on every message of a chunk it has read in one go. Under
// hundreds of connections flooding at once, the rooms' ticks then waited for all of them, most
// messages of a connection already cut among them (the bystander of such a flood missed its
// snapshots for up to 0.8 s). Handed on one message of a connection at a time, each in a step of
// its own, the ticks take their turn in between.
export function meteredWebSocketServer(upgraded: (socket: Duplex, client: WebSocket) => void) {
  return class MeteredWebSocketServer extends WebSocketServer {
    constructor(options: ServerOptions) {
      super({ ...options, allowSynchronousEvents: false, autoPong: false });
    }

    // The WebSocket reads the socket from here on, what came with the upgrade request first.
    override handleUpgrade(
      request: IncomingMessage,
      socket: Duplex,
      head: Buffer,
      callback: (client: WebSocket, request: IncomingMessage) => void,
    ): void {
      super.handleUpgrade(request, socket, head, (client, upgradeRequest) => {
        upgraded(socket, client);
        callback(client, upgradeRequest);
      });
    }
  };
}
