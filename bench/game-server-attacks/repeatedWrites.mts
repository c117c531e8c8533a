import { connect, type Socket } from "node:net";
import type { AttackRole } from "./attackRole.mts";
import { attackerAddress } from "./loopbackAddresses.mts";
import { createStatusCounts } from "./statusCounts.mts";

export type RepeatedWrites = {
  connections: number;
  // What a connection writes first, by how many were opened before it.
  opening: (opened: number) => string;
  // What it then writes back to back, as fast as the server takes it, and how many of the
  // attack's units (requests, chunks) that holds.
  repeated: Buffer;
  unitsPerWrite: number;
  // A connection the server closes is opened again this much later, as a client that retries would.
  reopenMs: number;
  // The answers' statuses counted as refused.
  refused: (status: number) => boolean;
};

// Connections from one address, under its budget of connections, each writing the same thing
// back to back without waiting for the answers, which it reads as fast as they come and counts.
// A connection the server closes is opened again.
export function repeatedWrites({ connections, opening, repeated, unitsPerWrite, reopenMs, refused }: RepeatedWrites): AttackRole {
  return async ({ origin }) => {
    const { hostname, port } = new URL(origin);
    const statuses = createStatusCounts();
    const open = new Set<Socket>();
    let started = false;
    let stopped = false;
    let sent = 0;
    let opened = 0;
    let closedByServer = 0;

    function pump(socket: Socket): void {
      while (started && !stopped && !socket.destroyed) {
        sent += unitsPerWrite;
        if (!socket.write(repeated)) return;
      }
    }

    function openOne(): Promise<unknown> {
      const socket = connect({ host: hostname, port: Number(port), localAddress: attackerAddress(0) });
      const first = opening(opened);
      opened += 1;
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
        if (first !== "") socket.write(first);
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
        return { sent, opened, answers: statuses.count(() => true), refused: statuses.count(refused), closedByServer };
      },
    };
  };
}
