import type { Socket as TcpSocket } from "node:net";
import type { Duplex } from "node:stream";
import type { Server } from "socket.io";
import type { WebSocket } from "ws";
import type { RefusalLog } from "../limits/refusalLog";
import { burstSeconds, meterArrivals, type ArrivalBudgets } from "./arrivalBudgets";
import { cutConnection, tcpOf, type Connection } from "./cutConnection";
import { createReadingShares } from "./readingShares";
import { spreadEnds } from "../limits/spreadEnds";
import type { Jobs } from "../limits/spreadWork";
import { clientAddress } from "../limits/clientAddress";

type ConnectionBudgets = ArrivalBudgets & {
  realtimeMessagesPerSecond: number;
  writeStallMs: number;
  refusals: RefusalLog;
  // Where the ends of connections are handled, a share at a time.
  spread: Jobs;
  // Told of the address of each connection cut for what it sent.
  senderCut: (address: string) => void;
};

// What any connection may cost, whatever it sends: everything it sends costs its reading, so every
// message and every byte counts, as it arrives. What waits for a peer that does not read is
// bounded in time and in answers, packets and pongs alike: besides the memory, a connection that
// dies with a backlog has it all written out at once first, which held every room up for seconds.
export function createConnectionGuard(budgets: ConnectionBudgets) {
  const { messagesPerSecond, writeStallMs, clock, refusals } = budgets;
  // Mostly answers, so a burst of messages read in one go may leave as many waiting for a moment.
  const mostWaiting = burstSeconds * messagesPerSecond;
  // When each connection's write still under way began.
  const writing = new Map<Connection, number>();
  const connectionOf = new WeakMap<Duplex, Connection>();
  // The answers waiting for each connection: packets not yet handed to its transport, and pongs
  // not yet written out.
  const waitingOf = new WeakMap<Duplex, { packets: number; pongs: number }>();
  const shares = createReadingShares(budgets);
  let sweep: NodeJS.Timeout | undefined;

  function cut(connection: Connection, why: string): void {
    refusals.note(clientAddress(tcpOf(connection)), `connections cut ${why}`);
    cutConnection(connection);
  }

  // Cut for what it sent: its address is told, so it may wait before it comes back. A client that
  // only stopped reading (a laptop put to sleep) is not. Its socket.io connection may not exist
  // yet: what came with the upgrade is read first.
  function cutSender(socket: TcpSocket, why: string): void {
    const address = clientAddress(socket);
    budgets.senderCut(address);
    refusals.note(address, `connections cut ${why}`);
    const connection = connectionOf.get(socket);
    if (connection !== undefined) cutConnection(connection);
    else socket.resetAndDestroy();
  }

  function waitingTooLong(socket: Duplex): void {
    const waiting = waitingOf.get(socket);
    if (waiting === undefined || waiting.packets + waiting.pongs <= mostWaiting) return;
    const connection = connectionOf.get(socket);
    if (connection !== undefined) cut(connection, "not reading what they were sent");
    else socket.destroy();
  }

  function watch(connection: Connection): void {
    const socket = tcpOf(connection);
    connectionOf.set(socket, connection);
    const waiting = waitingOf.get(socket) ?? { packets: 0, pongs: 0 };
    waitingOf.set(socket, waiting);
    connection.on("packetCreate", () => {
      waiting.packets += 1;
      waitingTooLong(socket);
    });
    // The packets waiting go to the transport, all of them, only once its last write has gone out.
    connection.on("flush", () => {
      waiting.packets = 0;
      writing.set(connection, clock());
    });
    connection.once("close", () => writing.delete(connection));
  }

  function answerPings(socket: Duplex, client: WebSocket): void {
    const waiting = { packets: 0, pongs: 0 };
    waitingOf.set(socket, waiting);
    client.on("ping", (data) => {
      if (client.readyState !== client.OPEN) return;
      waiting.pongs += 1;
      client.pong(data, false, () => (waiting.pongs -= 1));
      waitingTooLong(socket);
    });
  }

  return {
    cutSender,
    // Handed to the WebSocket server, which knows each socket first. The socket's methods are
    // patched here alone, in this order: its ends handed to the spread work (done once, so a
    // connection that arrived plain keeps the plain connections' patch); its reading held while its
    // share refills, through `resume`; then its arrivals metered, through `emit`, outermost, so that
    // a chunk past a budget reaches no listener, and a chunk handed on as a hold ends is metered
    // like any other.
    upgraded(socket: Duplex, client: WebSocket): void {
      spreadEnds(socket, budgets.spread);
      const share = shares.watch(socket);
      meterArrivals(socket, budgets, share, (why) => cutSender(socket as TcpSocket, why));
      answerPings(socket, client);
    },
    signedIn: (socket: Duplex) => shares.signedIn(socket),
    start(io: Server): void {
      io.engine.on("connection", watch);
      shares.start();
      sweep = setInterval(() => {
        const now = clock();
        for (const [connection, since] of writing) {
          if (connection.transport.writable) writing.delete(connection);
          else if (now - since >= writeStallMs) cut(connection, "not reading what they were sent");
        }
      }, writeStallMs / 4);
    },
    stop(): void {
      clearInterval(sweep);
      shares.stop();
    },
  };
}
