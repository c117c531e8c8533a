import { once } from "node:events";
import { connect } from "node:net";
import type { AttackRole } from "./attackRole.mts";
import { countEstablished } from "./openConnections.mts";
import { attackerAddress } from "./loopbackAddresses.mts";

const requestsPerWrite = 100;

// Counts a text's occurrences in a stream read in chunks, a match split between two chunks included.
function occurrences(pattern: string) {
  let carry = "";
  let count = 0;
  return {
    take(text: string): void {
      const joined = carry + text;
      for (let at = joined.indexOf(pattern); at >= 0; at = joined.indexOf(pattern, at + pattern.length)) count += 1;
      carry = joined.slice(-(pattern.length - 1));
    },
    count: () => count,
  };
}

// One keep-alive connection from one address that writes REST requests back to back without
// waiting for their answers: past the address's budget every one is refused with 429, and each
// answer is logged. It reads the answers, as fast as they come, and counts them.
export const restPipeline: AttackRole = async ({ origin }) => {
  const { hostname, port } = new URL(origin);
  const socket = connect({ host: hostname, port: Number(port), localAddress: attackerAddress(0) });
  socket.on("error", () => undefined);
  await once(socket, "connect");
  const requests = Buffer.from(`GET /v1/rooms/me HTTP/1.1\r\nHost: ${hostname}:${port}\r\n\r\n`.repeat(requestsPerWrite));
  const answers = occurrences("HTTP/1.1 ");
  const refusedForRate = occurrences("HTTP/1.1 429 ");
  socket.on("data", (chunk: Buffer) => {
    const text = chunk.toString("latin1");
    answers.take(text);
    refusedForRate.take(text);
  });
  let sent = 0;
  let stopped = false;
  const pump = () => {
    while (!stopped && !socket.destroyed) {
      sent += requestsPerWrite;
      if (!socket.write(requests)) return;
    }
  };
  return {
    prepared: [],
    start() {
      socket.on("drain", pump);
      pump();
    },
    async stop() {
      stopped = true;
      const closedByServer = 1 - countEstablished([socket]);
      socket.destroy();
      return { sent, answers: answers.count(), refusedForRate: refusedForRate.count(), closedByServer };
    },
  };
};
