import type { IncomingMessage } from "node:http";
import type { Jobs } from "../limits/spreadWork";

// Every request record is small; a larger body is refused unread past this size.
export const maxBodyBytes = 16 * 1024;

// Nor does one come in more pieces than these: a client that sends it a byte a chunk costs the
// server a call for each one.
export const maxBodyPieces = 64;

export type BodyResult = { kind: "json"; value: unknown } | { kind: "empty" } | { kind: "invalid" } | { kind: "too-large" };

// A body that has all come is read as a job of `turns`: thousands of bodies trickled in together
// end together, and each costs its reading and its answer near a third of a millisecond.
export function readJsonBody(request: IncomingMessage, turns: Jobs): Promise<BodyResult> {
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = [];
    let size = 0;
    const take = (chunk: Buffer) => {
      size += chunk.length;
      if (size <= maxBodyBytes && chunks.length < maxBodyPieces) chunks.push(chunk);
      else {
        request.off("data", take);
        resolve({ kind: "too-large" });
      }
    };
    let ended = false;
    request.on("data", take);
    request.once("error", reject);
    // A request whose client went before its body ended says neither. One whose body ended
    // closes at once, before its body is read.
    request.once("close", () => {
      if (!ended) resolve({ kind: "invalid" });
    });
    request.once("end", () => {
      ended = true;
      turns.add(() => {
        if (size === 0) return resolve({ kind: "empty" });
        try {
          resolve({ kind: "json", value: JSON.parse(Buffer.concat(chunks).toString("utf8")) as unknown });
        } catch {
          resolve({ kind: "invalid" });
        }
      });
    });
  });
}

// Whether a request comes with a body that has not all been read.
export function bodyLeftUnread(request: IncomingMessage): boolean {
  if (request.complete) return false;
  return request.headers["transfer-encoding"] !== undefined || Number(request.headers["content-length"] ?? 0) > 0;
}
