import type { IncomingMessage, Server } from "node:http";

// What a request's head may hold, its upgrades' too. The pages' largest head, a REST request with
// its token through WebKit, is under 1 KiB in about 15 headers, and a realtime upgrade is smaller;
// a proxy in front adds a few of its own; a target may be long. Node's default of 2,000 headers
// let a head of tiny headers become header objects tens of times its size. Its bytes are kept at
// Node's 16 KiB, past which Node answers 431 itself. Past its count Node only drops headers, so it
// is told to keep one more than the most a head may have, and a head that has it is refused.
export const largestHeadBytes = 16 * 1024;
const mostHeaders = 64;

export function boundHeads(server: Server): void {
  server.maxHeadersCount = mostHeaders + 1;
}

export const tooManyHeaders = (request: IncomingMessage): boolean => request.rawHeaders.length > 2 * mostHeaders;
