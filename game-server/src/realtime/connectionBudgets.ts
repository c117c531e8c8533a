import type { Server } from "socket.io";
import { createRateLimiter, type Clock } from "../rateLimiter";
import type { RefusalLog } from "../refusalLog";
import { cutConnection, type Connection } from "./cutConnection";

type Budgets = { messagesPerSecond: number; writeStallMs: number; clock: Clock; refusals: RefusalLog };

// Above its steady rate, a budget allows a burst of this many seconds' worth.
export const burstSeconds = 3;

// What any connection may cost, whatever it sends: messages that reach no handler (unknown
// events, packets before the handshake, heartbeats) cost their reading too, so every message
// counts. What waits for a peer that does not read is bounded in time and in packets: besides the
// memory, a connection that dies with a backlog has it all written out at once first, which held
// every room up for seconds.
export function guardConnections(io: Server, { messagesPerSecond, writeStallMs, clock, refusals }: Budgets) {
  // Mostly answers, so a burst of messages read in one go may leave as many waiting for a moment.
  const mostWaiting = burstSeconds * messagesPerSecond;
  // When each connection's write still under way began.
  const writing = new Map<Connection, number>();

  function cut(connection: Connection, why: string): void {
    refusals.note(connection.remoteAddress, `connections cut ${why}`);
    cutConnection(connection);
  }

  io.engine.on("connection", (connection: Connection) => {
    const messages = createRateLimiter(burstSeconds * messagesPerSecond, messagesPerSecond, clock);
    connection.on("packet", () => {
      if (!messages.take()) cut(connection, "past their budget of messages");
    });
    let waiting = 0;
    connection.on("packetCreate", () => {
      waiting += 1;
      if (waiting > mostWaiting) cut(connection, "not reading what they were sent");
    });
    // The packets waiting go to the transport, all of them, only once its last write has gone out.
    connection.on("flush", () => {
      waiting = 0;
      writing.set(connection, clock());
    });
    connection.once("close", () => writing.delete(connection));
  });

  const sweep = setInterval(() => {
    const now = clock();
    for (const [connection, since] of writing) {
      if (connection.transport.writable) writing.delete(connection);
      else if (now - since >= writeStallMs) cut(connection, "not reading what they were sent");
    }
  }, writeStallMs / 4);

  return { cut, stop: () => clearInterval(sweep) };
}
