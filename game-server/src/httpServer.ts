import { createServer, type IncomingMessage, type RequestListener, type ServerResponse } from "node:http";
import type { Socket } from "node:net";
import { clientAddress } from "./limits/clientAddress";
import { answerOverdue, answerUnreadable } from "./limits/clientErrors";
import type { ConnectionAdmission } from "./admission/connectionAdmission";
import type { RefusalLog } from "./limits/refusalLog";
import type { SpreadWork } from "./limits/spreadWork";
import { passUpgradeOnly } from "./limits/upgradeOnly";

type HttpLimits = {
  requestTimeoutMs: number;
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
export function createHttpServer({ requestTimeoutMs, refusals, admission, spread }: HttpLimits) {
  const server = createServer({
    headersTimeout: requestTimeoutMs,
    requestTimeout: requestTimeoutMs,
    // Node looks for overdue requests only this often, every 30 s unless told.
    connectionsCheckingInterval: Math.max(1, Math.floor(Math.min(1000, requestTimeoutMs / 2))),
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
    // Every plain request goes to `handler`; a connection is not ended for a newcomer while one
    // of its requests is being answered, once its body has come on time.
    serving: (handler: RequestListener) => (request: IncomingMessage, response: ServerResponse) => {
      // A finished response lets go of its socket.
      const socket = request.socket;
      admission.requestStarted(socket, () => request.complete);
      response.once("close", () => admission.requestEnded(socket));
      handler(request, response);
    },
    // Ends every connection still open, whatever its client does.
    endConnections(): void {
      spread.finish();
      for (const socket of everyConnection) socket.destroy();
    },
  };
}
