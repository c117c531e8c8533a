import { createServer, type IncomingMessage, type RequestListener, type ServerResponse } from "node:http";
import type { Socket } from "node:net";
import { clientAddress } from "./limits/clientAddress";
import { answerOverdue, answerUnreadable } from "./limits/clientErrors";
import { createPlainConnections } from "./limits/plainConnections";
import type { Clock } from "./limits/rateLimiter";
import type { RefusalLog } from "./limits/refusalLog";
import { createSpreadWork } from "./limits/spreadWork";
import { passUpgradeOnly } from "./limits/upgradeOnly";

type HttpLimits = {
  httpConnectionsPerAddress: number;
  httpConnections: number;
  requestTimeoutMs: number;
  clock: Clock;
  refusals: RefusalLog;
  // Whether an address's new connections are closed at once for what it sent before.
  shutOut: (address: string) => boolean;
};

// What a client whose connection the server has no room for is told, before it has said anything.
const atCapacity = "HTTP/1.1 503 Service Unavailable\r\nRetry-After: 10\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

// The HTTP server both interfaces share. A client that opens connections and never finishes a
// request would otherwise hold a descriptor each, until the process had none left for anyone.
export function createHttpServer({ httpConnectionsPerAddress, httpConnections, requestTimeoutMs, clock, refusals, shutOut }: HttpLimits) {
  const server = createServer({
    headersTimeout: requestTimeoutMs,
    requestTimeout: requestTimeoutMs,
    // Node looks for overdue requests only this often, every 30 s unless told.
    connectionsCheckingInterval: Math.max(1, Math.floor(Math.min(1000, requestTimeoutMs / 2))),
  });
  // Node finds every overdue request in one pass; thousands of them ended there at once held the
  // rooms' ticks up. Each is ended in turn instead, a share at every turn of the loop, as are the
  // ends of connections.
  const spread = createSpreadWork();
  const plain = createPlainConnections(httpConnectionsPerAddress, httpConnections, { clock, ends: spread });
  // Every TCP connection, upgraded ones too, so that a stop need not wait for any client.
  const everyConnection = new Set<Socket>();
  // Node's HTTP parser is given only the connections admitted, some of them only once their first
  // bytes are seen.
  const parser = server.listeners("connection")[0] as (socket: Socket) => void;
  server.removeAllListeners("connection");
  const parse = (socket: Socket) => parser.call(server, socket);
  // From addresses shut out: let in for a member coming back to its visit, and no one else.
  const membersOnly = new WeakSet<Socket>();
  server.on("connection", (socket: Socket) => {
    everyConnection.add(socket);
    socket.once("close", () => everyConnection.delete(socket));
    const address = clientAddress(socket);
    const admission = plain.admit(socket);
    if (admission === "admitted" && !shutOut(address)) {
      parse(socket);
      return;
    }
    // The parser would have watched for its errors.
    socket.on("error", () => socket.destroy());
    if (admission === "admitted") {
      membersOnly.add(socket);
      passUpgradeOnly(socket, requestTimeoutMs, () => parse(socket), () => {
        refusals.note(address, "connections refused past their answers of 429");
      });
      return;
    }
    if (admission === "server full") {
      refusals.note(address, "connections refused at capacity");
      socket.end(atCapacity, () => socket.destroy());
      return;
    }
    refusals.note(address, "connections refused");
    socket.destroy();
  });
  server.on("clientError", (error: NodeJS.ErrnoException, socket: Socket) => {
    if (error.code === "ERR_HTTP_REQUEST_TIMEOUT") {
      refusals.note(clientAddress(socket), "requests cut unfinished");
      spread.add(() => answerOverdue(socket));
    } else {
      answerUnreadable(error, socket);
    }
  });
  return {
    server,
    // An upgraded connection counts as a realtime connection from then on, against that limit.
    upgraded: (socket: Socket) => plain.letGo(socket),
    membersOnly: (socket: Socket) => membersOnly.has(socket),
    // Every plain request goes to `handler`; a connection is not ended for a newcomer while one
    // of its requests is being answered, once its body has come on time.
    serving: (handler: RequestListener) => (request: IncomingMessage, response: ServerResponse) => {
      // A finished response lets go of its socket.
      const socket = request.socket;
      plain.requestStarted(socket, () => request.complete);
      response.once("close", () => plain.requestEnded(socket));
      handler(request, response);
    },
    spread,
    // Ends every connection still open, whatever its client does.
    endConnections(): void {
      spread.finish();
      for (const socket of everyConnection) socket.destroy();
    },
  };
}
