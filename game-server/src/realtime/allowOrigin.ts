import type { IncomingMessage } from "node:http";

// A browser always names the page's origin; other clients (tests, bots) send none. A page of
// another origin must not open a connection with a token it got hold of.
export function originAllowed(request: IncomingMessage, allowedOrigins: readonly string[]): boolean {
  const origin = request.headers.origin;
  return origin === undefined || allowedOrigins.includes(origin);
}
