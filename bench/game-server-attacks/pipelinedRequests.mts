import { connect, type Socket } from "node:net";
import type { AttackRole } from "./attackRole.mts";
import { attackerAddress } from "./loopbackAddresses.mts";
import { createStatusCounts } from "./statusCounts.mts";

const requestsPerWrite = 100;
// A connection the server closes is opened again this much later, as a client that retries would.
const reopenMs = 1000;
const refusedStatuses = new Set([429, 503]);

// Kept-alive connections from one address, under its budget of connections, each writing the
// same request back to back without waiting for the answers, which it reads as fast as they come
// and counts. A connection the server closes is opened again.
export function pipelinedRequests(requestLine: string, connections: number): AttackRole {
  return async ({ origin }) => {
    const { hostname, port } = new URL(origin);
    const requests = Buffer.from(`${requestLine} HTTP/1.1\r\nHost: ${hostname}:${port}\r\n\r\n`.repeat(requestsPerWrite));
    const statuses = createStatusCounts();
    const open = new Set<Socket>();
    let started = false;
    let stopped = false;
    let sent = 0;
    let closedByServer = 0;

    function pump(socket: Socket): void {
      while (started && !stopped && !socket.destroyed) {
        sent += requestsPerWrite;
        if (!socket.write(requests)) return;
      }
    }

    function openOne(): Promise<unknown> {
      const socket = connect({ host: hostname, port: Number(port), localAddress: attackerAddress(0) });
      socket.on("error", () => undefined);
      socket.on("data", (chunk: Buffer) => statuses.take(chunk));
      socket.on("drain", () => pump(socket));
      socket.once("close", () => {
        open.delete(socket);
        if (stopped) return;
        closedByServer += 1;
        setTimeout(() => void (stopped || openOne()), reopenMs);
      });
      socket.once("connect", () => {
        open.add(socket);
        pump(socket);
      });
      // Once it is open, or has been refused and will be tried again.
      return new Promise((resolve) => socket.once("connect", resolve).once("close", resolve));
    }

    await Promise.all(Array.from({ length: connections }, openOne));
    return {
      prepared: [],
      start() {
        started = true;
        for (const socket of open) pump(socket);
      },
      async stop() {
        stopped = true;
        for (const socket of open) socket.destroy();
        return {
          sent,
          answers: statuses.count(() => true),
          refused: statuses.count((status) => refusedStatuses.has(status)),
          closedByServer,
        };
      },
    };
  };
}
