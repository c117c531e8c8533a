import type { IncomingMessage } from "node:http";

// Every request record is small; a larger body is refused unread past this size.
export const maxBodyBytes = 16 * 1024;

export type BodyResult = { kind: "json"; value: unknown } | { kind: "empty" } | { kind: "invalid" } | { kind: "too-large" };

export async function readJsonBody(request: IncomingMessage): Promise<BodyResult> {
  const chunks: Buffer[] = [];
  let size = 0;
  for await (const chunk of request) {
    const bytes = chunk as Buffer;
    size += bytes.length;
    if (size > maxBodyBytes) return { kind: "too-large" };
    chunks.push(bytes);
  }
  if (size === 0) return { kind: "empty" };
  try {
    return { kind: "json", value: JSON.parse(Buffer.concat(chunks).toString("utf8")) as unknown };
  } catch {
    return { kind: "invalid" };
  }
}

// Whether a request comes with a body that has not all been read.
export function bodyLeftUnread(request: IncomingMessage): boolean {
  if (request.complete) return false;
  return request.headers["transfer-encoding"] !== undefined || Number(request.headers["content-length"] ?? 0) > 0;
}
