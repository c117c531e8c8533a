import { WebSocketServer, type ServerOptions } from "ws";

// By default the WebSocket server hands on every message of a chunk it has read in one go. Under
// hundreds of connections flooding at once, the rooms' ticks then waited for all of them, most
// messages of a connection already cut among them (the bystander of such a flood missed its
// snapshots for up to 0.8 s). Handed on one message of a connection at a time, each in a step of
// its own, the ticks take their turn in between.
export class OneMessageAtATimeServer extends WebSocketServer {
  constructor(options: ServerOptions) {
    super({ ...options, allowSynchronousEvents: false });
  }
}
