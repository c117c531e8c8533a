import type { AttackRole } from "./attackRole.mts";
import { repeatedWrites } from "./repeatedWrites.mts";

const requestsPerWrite = 100;
const refusedStatuses = new Set([429, 503]);

// Kept-alive connections from one address, each writing the same request back to back without
// waiting for the answers. A connection the server closes is opened again a second later.
export function pipelinedRequests(requestLine: string, connections: number): AttackRole {
  return (context) => {
    const { hostname, port } = new URL(context.origin);
    const requests = Buffer.from(`${requestLine} HTTP/1.1\r\nHost: ${hostname}:${port}\r\n\r\n`.repeat(requestsPerWrite));
    const role = repeatedWrites({
      connections,
      opening: () => "",
      repeated: requests,
      unitsPerWrite: requestsPerWrite,
      reopenMs: 1000,
      refused: (status) => refusedStatuses.has(status),
    });
    return role(context);
  };
}
