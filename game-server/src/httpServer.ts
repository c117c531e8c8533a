import { createServer } from "node:http";
import type { Socket } from "node:net";
import { clientAddress } from "./clientAddress";
import { createOpenConnections } from "./openConnections";
import type { RefusalLog } from "./refusalLog";

type HttpLimits = { httpConnectionsPerAddress: number; requestTimeoutMs: number; refusals: RefusalLog };

// The HTTP server both interfaces share. A client that opens connections and never finishes a
// request would otherwise hold a descriptor each, until the process had none left for anyone.
export function createHttpServer({ httpConnectionsPerAddress, requestTimeoutMs, refusals }: HttpLimits) {
  const server = createServer({
    headersTimeout: requestTimeoutMs,
    requestTimeout: requestTimeoutMs,
    // Node looks for overdue requests only this often, every 30 s unless told.
    connectionsCheckingInterval: Math.min(1000, requestTimeoutMs / 2),
  });
  const plain = createOpenConnections(httpConnectionsPerAddress);
  server.on("connection", (socket: Socket) => {
    if (plain.admit(socket)) return;
    refusals.note(clientAddress(socket), "connections refused");
    socket.destroy();
  });
  return {
    server,
    // An upgraded connection counts as a realtime connection from then on, against that limit.
    upgraded: (socket: Socket) => plain.letGo(socket),
  };
}
