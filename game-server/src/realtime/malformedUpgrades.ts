import type { IncomingMessage, Server as HttpServer } from "node:http";
import type { Socket } from "node:net";
import type { Duplex } from "node:stream";
import type { Server } from "socket.io";
import { clientAddress } from "../limits/clientAddress";
import type { RefusalLog } from "../limits/refusalLog";

// engine.io's code for an upgrade its `allowRequest` refused, and its name for one a middleware
// refused: the admission and the realtime layer count those themselves.
const refusedByAdmission = 4;
const refusedByMiddleware = "MIDDLEWARE_FAILURE";

const badRequest = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

type Refused = { req: IncomingMessage; code: number; context?: { name?: string } };
type WebSocketChecks = { on(event: "wsClientError", listener: (error: Error, socket: Duplex) => void): void };

// Counts in the summary of refusals each upgrade refused before the admission saw it, where it
// dies: a flood of them from one address would otherwise leave no line at all. Each listener
// comes before the one that ends the connection, which no longer tells its address once closed.
export function countMalformedUpgrades(httpServer: HttpServer, io: Server, path: string, refusals: RefusalLog): void {
  const note = (socket: Duplex, what: string) => refusals.note(clientAddress(socket as Socket), what);
  // A head Node cannot read: a bad request line, a header malformed or too long. Those overdue
  // are counted where they are ended.
  httpServer.prependListener("clientError", (error: NodeJS.ErrnoException, socket: Duplex) => {
    if (error.code !== "ERR_HTTP_REQUEST_TIMEOUT") note(socket, "requests unreadable");
  });
  httpServer.prependListener("upgrade", (request: IncomingMessage, socket: Duplex) => {
    if (!(request.url ?? "").startsWith(`${path}/`)) note(socket, "upgrades for other paths");
  });
  // engine.io's checks: a transport other than WebSocket, a method other than GET.
  io.engine.on("connection_error", ({ req, code, context }: Refused) => {
    if (code !== refusedByAdmission && context?.name !== refusedByMiddleware) note(req.socket, "upgrades malformed");
  });
  // The WebSocket handshake's own checks (its key, its version, its Upgrade header), which leave
  // the answer to a listener once there is one. engine.io makes its WebSocket server anew as the
  // HTTP server starts listening.
  httpServer.on("listening", () => {
    const checks = (io.engine as unknown as { ws: WebSocketChecks }).ws;
    checks.on("wsClientError", (_error, socket) => {
      note(socket, "upgrades malformed");
      if (socket.writable) socket.end(badRequest, () => socket.destroy());
      else socket.destroy();
    });
  });
}
