import type { AttackRole } from "./attackRole.mts";
import { repeatedWrites } from "./repeatedWrites.mts";

// Bodies of one-byte chunks, each a few bytes on the wire but a chunk for the server to parse.
const chunksPerWrite = 1000;
const chunks = Buffer.from("1\r\na\r\n".repeat(chunksPerWrite));
// The requests the route refuses before it reads their bodies: of a type the pages never send
// (415), and past the largest record (413).
const types = ["text/plain", "application/json"];

// Connections from one address, each sending a request whose body never ends, a byte a chunk, as
// fast as the server takes it. A connection the server closes is opened again soon after.
export function chunkedBodies(connections: number): AttackRole {
  return (context) => {
    const { hostname, port } = new URL(context.origin);
    const role = repeatedWrites({
      connections,
      opening: (opened) =>
        `POST /v1/devices HTTP/1.1\r\nHost: ${hostname}:${port}\r\nContent-Type: ${types[opened % types.length]}\r\nTransfer-Encoding: chunked\r\n\r\n`,
      repeated: chunks,
      unitsPerWrite: chunksPerWrite,
      reopenMs: 100,
      refused: (status) => status === 413 || status === 415,
    });
    return role(context);
  };
}
