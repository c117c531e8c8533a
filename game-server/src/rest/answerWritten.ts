import type { IncomingMessage, ServerResponse } from "node:http";
import type { Socket } from "node:net";

type Tell = (written: boolean) => void;

// The answers of each connection not yet written, told when it closes: on a pipelining
// connection an answer waits for those before it, and is never written if the connection
// closes first.
const unwritten = new WeakMap<Socket, Set<Tell>>();

function unwrittenOn(socket: Socket): Set<Tell> {
  let answers = unwritten.get(socket);
  if (answers === undefined) {
    const created = new Set<Tell>();
    socket.once("close", () => {
      for (const tell of created) tell(false);
    });
    unwritten.set(socket, created);
    answers = created;
  }
  return answers;
}

// Tells `then`, once, whether the answer to `request` was written to its connection. Node says
// an answer finished even when its connection was destroyed before it went out.
export function whenWritten(request: IncomingMessage, response: ServerResponse, then: Tell): void {
  const socket = request.socket;
  if (socket.destroyed) {
    then(false);
    return;
  }
  const answers = unwrittenOn(socket);
  const tell: Tell = (written) => {
    if (answers.delete(tell)) then(written);
  };
  answers.add(tell);
  response.once("finish", () => tell(!socket.destroyed));
}
