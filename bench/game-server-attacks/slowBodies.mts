import { connect, type Socket } from "node:net";
import { shareOf, type AttackRole } from "./attackRole.mts";
import { attackerAddress } from "./loopbackAddresses.mts";
import { cutEvery } from "./openConnections.mts";

// The largest body the server reads, a record of JSON, trickled in over the server's 8 s for a
// request: a piece every quarter of a second, 2 KiB a second.
const bodyBytes = 16 * 1024;
const paceMs = 250;
const pieceBytes = bodyBytes / 32;
const body = Buffer.from(`{"nickname":"${"a".repeat(bodyBytes - '{"nickname":""}'.length)}"}`);
// Opened this many at a time, so that a process's thousands of connections come within a second.
const opensPerPace = 50;
const openPaceMs = 10;
// A connection closed by the server, or answered, is opened again this much later.
const reopenMs = 250;

export type SlowBodies = {
  addresses: number;
  perAddress: number;
  // The address of the attacker's address with that number.
  addressOf?: (index: number) => string;
  // Every this often every connection held is cut at once, and opened again.
  cutAllEveryMs?: number;
};

// Connections from many addresses, each posting a device's registration whose body, of the
// largest size the server reads, comes at the pace above: each request costs its address one REST
// request and holds its connection for the server's time for a request. Each one the server closes
// or answers is opened again. The statuses of the answers are counted.
export function slowBodies({ addresses, perAddress, addressOf = attackerAddress, cutAllEveryMs }: SlowBodies): AttackRole {
  return async ({ origin, part, parts }) => {
    const { hostname, port } = new URL(origin);
    const head = `POST /v1/devices HTTP/1.1\r\nHost: ${hostname}:${port}\r\nContent-Type: application/json\r\nContent-Length: ${bodyBytes}\r\n\r\n`;
    const { first, count } = shareOf(addresses, part, parts);
    // The addresses in turn, so that all of them fill up together.
    const due = Array.from({ length: perAddress * count }, (_, index) => addressOf(first + (index % count)));
    // Each open connection with how much of its body it has sent.
    const open = new Map<Socket, number>();
    const statuses = new Map<number, number>();
    // Those closed by the attacker itself.
    const ended = new WeakSet<Socket>();
    const counts = { opened: 0, failedToConnect: 0, closedByServer: 0, cutTogether: 0 };
    let peakOpen = 0;
    let stopped = false;
    const timers: NodeJS.Timeout[] = [];

    function openOne(address: string): void {
      let connected = false;
      const socket = connect({ host: hostname, port: Number(port), localAddress: address });
      socket.on("error", () => undefined);
      socket.on("data", (chunk: Buffer) => {
        const status = Number(/^HTTP\/1\.1 (\d{3}) /.exec(chunk.toString("latin1", 0, 16))?.[1] ?? 0);
        statuses.set(status, (statuses.get(status) ?? 0) + 1);
        // Answered: this request holds nothing more.
        ended.add(socket);
        socket.destroy();
      });
      socket.once("connect", () => {
        connected = true;
        counts.opened += 1;
        open.set(socket, 0);
        peakOpen = Math.max(peakOpen, open.size);
        socket.write(head);
      });
      socket.once("close", () => {
        open.delete(socket);
        if (stopped) return;
        if (!connected) counts.failedToConnect += 1;
        else if (!ended.has(socket)) counts.closedByServer += 1;
        setTimeout(() => due.push(address), reopenMs);
      });
    }

    function trickle(): void {
      for (const [socket, sent] of open) {
        if (sent >= body.length) continue;
        socket.write(body.subarray(sent, sent + pieceBytes));
        open.set(socket, sent + pieceBytes);
      }
    }

    function cutAll(): void {
      for (const socket of open.keys()) ended.add(socket);
      counts.cutTogether += cutEvery(open.keys());
    }

    return {
      prepared: [],
      start() {
        timers.push(
          setInterval(() => {
            for (let opened = 0; opened < opensPerPace && due.length > 0; opened += 1) openOne(due.shift() as string);
          }, openPaceMs),
          setInterval(trickle, paceMs),
        );
        if (cutAllEveryMs !== undefined) timers.push(setInterval(cutAll, cutAllEveryMs));
      },
      async stop() {
        stopped = true;
        for (const timer of timers) clearInterval(timer);
        const heldAtEnd = cutEvery(open.keys());
        const status = (code: number) => statuses.get(code) ?? 0;
        return {
          target: perAddress * count,
          peakOpen,
          heldAtEnd,
          ...counts,
          answered: [...statuses.values()].reduce((sum, value) => sum + value, 0),
          tooSlow: status(408),
          atCapacity: status(503),
          overBudget: status(429),
        };
      },
    };
  };
}
