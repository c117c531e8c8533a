import { createServer, type IncomingMessage, type ServerResponse } from "node:http";
import type { Socket } from "node:net";
import type { Duplex } from "node:stream";
import { clientAddress } from "./limits/clientAddress";
import { answerOverdue, answerUnreadable, headerFieldsTooLarge } from "./limits/clientErrors";
import type { ConnectionAdmission } from "./admission/connectionAdmission";
import type { RefusalLog } from "./limits/refusalLog";
import type { SpreadWork } from "./limits/spreadWork";
import type { Clock } from "./limits/rateLimiter";
import { boundHeads, largestHeadBytes, tooManyHeaders } from "./limits/requestHeads";
import { createUntakenAnswers, mostAnswersKept } from "./limits/untakenAnswers";
import { passUpgradeOnly } from "./limits/upgradeOnly";

// Answers a request by the time the promise it returns settles: it is worked out and handed on.
type Handler = (request: IncomingMessage, response: ServerResponse) => Promise<void>;

type HttpLimits = {
  requestTimeoutMs: number;
  // How long a connection may take none of the answers handed on for it.
  writeStallMs: number;
  clock: Clock;
  refusals: RefusalLog;
  admission: ConnectionAdmission;
  // Node finds every overdue request in one pass; thousands of them ended there at once held the
  // rooms' ticks up. Each is ended in turn instead, a share at every turn of the loop, as are the
  // ends of connections.
  spread: SpreadWork;
};

// What a client whose connection the server has no room for is told, before it has said anything.
const atCapacity = "HTTP/1.1 503 Service Unavailable\r\nRetry-After: 10\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

// The server proxies nothing: a CONNECT is answered as a method it does not serve.
const noTunnels = "HTTP/1.1 405 Method Not Allowed\r\nAllow: GET, POST, DELETE, OPTIONS\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

// The HTTP server both interfaces share. A client that opens connections and never finishes a
// request would otherwise hold a descriptor each, until the process had none left for anyone.
export function createHttpServer({ requestTimeoutMs, writeStallMs, clock, refusals, admission, spread }: HttpLimits) {
  const server = createServer({
    maxHeaderSize: largestHeadBytes,
    headersTimeout: requestTimeoutMs,
    requestTimeout: requestTimeoutMs,
    // Node looks for overdue requests only this often, every 30 s unless told.
    connectionsCheckingInterval: Math.max(1, Math.floor(Math.min(1000, requestTimeoutMs / 2))),
  });
  boundHeads(server);
  const untaken = createUntakenAnswers({
    writeStallMs,
    clock,
    stalled(socket) {
      refusals.note(clientAddress(socket), "connections cut not taking their answers");
      socket.destroy();
    },
  });
  // Every TCP connection, upgraded ones too, so that a stop need not wait for any client.
  const everyConnection = new Set<Socket>();
  // Node's HTTP parser is given only the connections admitted, some of them only once their first
  // bytes are seen.
  const parser = server.listeners("connection")[0] as (socket: Socket) => void;
  server.removeAllListeners("connection");
  const parse = (socket: Socket) => parser.call(server, socket);
  server.on("connection", (socket: Socket) => {
    everyConnection.add(socket);
    socket.once("close", () => everyConnection.delete(socket));
    const arrival = admission.arrived(socket);
    if (arrival === "plain") {
      parse(socket);
      return;
    }
    // The parser would have watched for its errors.
    socket.on("error", () => socket.destroy());
    if (arrival === "members only") {
      passUpgradeOnly(socket, requestTimeoutMs, () => parse(socket), () => {
        refusals.note(clientAddress(socket), "connections refused past their answers of 429");
      });
      return;
    }
    if (arrival === "server full") socket.end(atCapacity, () => socket.destroy());
    else socket.destroy();
  });
  server.on("connect", (request: IncomingMessage, socket: Socket) => {
    refusals.note(clientAddress(socket), "tunnels refused");
    socket.end(noTunnels, () => socket.destroy());
  });
  server.on("clientError", (error: NodeJS.ErrnoException, socket: Socket) => {
    if (error.code === "ERR_HTTP_REQUEST_TIMEOUT") {
      refusals.note(clientAddress(socket), "requests cut unfinished");
      spread.add(() => answerOverdue(socket), clientAddress(socket));
    } else {
      answerUnreadable(error, socket);
    }
  });
  return {
    server,
    // Every plain request goes to `handler`. A connection is not ended for a newcomer while the
    // answer to one of its requests is being worked out, once its body has come on time; once
    // handed on, an answer its client does not take holds its place no more than an idle one.
    serving: (handler: Handler) => (request: IncomingMessage, response: ServerResponse) => {
      const socket = request.socket;
      // Node hands on every request of a chunk it has read, those after its connection closed too;
      // they can never be answered.
      if (socket.destroyed) return;
      const handedOn = untaken.asked(socket, response);
      // No client of the server pipelines: one that does past the bound is ended at once, rather
      // than kept while the answers it asked go out to a client that may never take them.
      if (handedOn === undefined) {
        refusals.note(clientAddress(socket), `connections cut pipelining more than ${mostAnswersKept} requests`);
        socket.destroy();
        return;
      }
      if (tooManyHeaders(request)) {
        refusals.note(clientAddress(socket), "requests refused for their headers");
        response.writeHead(431, { "Content-Length": 0, Connection: "close" }).end();
        handedOn();
        return;
      }
      admission.requestStarted(socket, () => request.complete);
      let worked = false;
      const workedOut = () => {
        if (worked) return;
        worked = true;
        admission.requestEnded(socket);
        handedOn();
      };
      // A connection that closes first ends the work on its answer.
      response.once("close", workedOut);
      void handler(request, response).finally(workedOut);
    },
    // Every upgrade listener added so far hears only of upgrades whose heads are within the
    // bounds of a request's; the others are answered as Node answers a head too large.
    checkUpgradeHeads(): void {
      const listeners = server.listeners("upgrade") as ((request: IncomingMessage, socket: Duplex, head: Buffer) => void)[];
      server.removeAllListeners("upgrade");
      server.on("upgrade", (request: IncomingMessage, socket: Duplex, head: Buffer) => {
        if (tooManyHeaders(request)) {
          refusals.note(clientAddress(request.socket), "upgrades refused for their headers");
          socket.end(headerFieldsTooLarge, () => socket.destroy());
          return;
        }
        for (const listener of listeners) listener.call(server, request, socket, head);
      });
    },
    // Ends every connection still open, whatever its client does.
    endConnections(): void {
      spread.finish();
      untaken.stop();
      for (const socket of everyConnection) socket.destroy();
    },
  };
}
