import { connect, type Socket } from "node:net";
import { shareOf, type AttackRole } from "./attackRole.mts";
import { cutEvery } from "./openConnections.mts";
import { attackerAddress } from "./loopbackAddresses.mts";

// Under an address's 64 plain HTTP connections.
const perAddress = 60;
const opensPerPace = 20;
const paceMs = 10;
// A connection closed by the server is opened again this much later: soon enough that the
// descriptors its closing freed are taken again before most newcomers come for them.
const reopenMs = 250;
// A connection closed sooner was refused as it came rather than dropped after it was held.
const heldMs = 1000;

// Connections from many addresses, each with an HTTP request whose head never ends, held open
// while they last: each address within its own budget of connections, together more than the
// server has descriptors. Every one the server closes is opened again. What it answers is read and
// thrown away.
export function halfSentMany(addresses: number): AttackRole {
  return async ({ origin, part, parts }) => {
    const { hostname, port } = new URL(origin);
    const head = `GET /v1/rooms/me HTTP/1.1\r\nHost: ${hostname}:${port}\r\n`;
    const { first, count } = shareOf(addresses, part, parts);
    // The addresses in turn, so that all of them fill up together.
    const due = Array.from({ length: perAddress * count }, (_, index) => attackerAddress(first + (index % count)));
    const open = new Set<Socket>();
    const counts = { opened: 0, failedToConnect: 0, closedByServer: 0, closedAtOnce: 0 };
    let peakOpen = 0;
    let stopped = false;
    let opening: NodeJS.Timeout | undefined;

    function openOne(address: string): void {
      let connectedAt: number | undefined;
      const socket = connect({ host: hostname, port: Number(port), localAddress: address });
      socket.on("error", () => undefined);
      socket.on("data", () => undefined);
      socket.once("connect", () => {
        connectedAt = performance.now();
        counts.opened += 1;
        open.add(socket);
        peakOpen = Math.max(peakOpen, open.size);
        socket.write(head);
      });
      socket.once("close", () => {
        open.delete(socket);
        if (stopped) return;
        if (connectedAt === undefined) counts.failedToConnect += 1;
        else {
          counts.closedByServer += 1;
          if (performance.now() - connectedAt < heldMs) counts.closedAtOnce += 1;
        }
        setTimeout(() => due.push(address), reopenMs);
      });
    }

    return {
      prepared: [],
      start() {
        opening = setInterval(() => {
          for (let opened = 0; opened < opensPerPace && due.length > 0; opened += 1) openOne(due.shift() as string);
        }, paceMs);
      },
      async stop() {
        stopped = true;
        clearInterval(opening);
        const heldAtEnd = cutEvery(open);
        return { target: perAddress * count, peakOpen, heldAtEnd, ...counts };
      },
    };
  };
}
