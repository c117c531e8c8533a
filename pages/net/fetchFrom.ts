import { request } from "node:http";
import type { Fetch } from "./requestJson";

// A fetch whose connections leave from `localAddress`, which the platform's own cannot choose: the
// REST client run from Node (a benchmark's bots, a test's players) spreads over loopback's
// addresses, as players on many machines would be. No page uses it.
export function fetchFrom(localAddress: string): Fetch {
  return (url, init) => {
    const body = typeof init.body === "string" ? init.body : "";
    const headers = { ...(init.headers as Record<string, string>), "Content-Length": String(Buffer.byteLength(body)) };
    return new Promise((resolve, reject) => {
      const outgoing = request(url, { method: init.method ?? "GET", headers, localAddress }, (incoming) => {
        const chunks: Buffer[] = [];
        incoming.on("data", (chunk: Buffer) => chunks.push(chunk));
        incoming.on("end", () => {
          const received = Buffer.concat(chunks);
          resolve(new Response(received.length === 0 ? null : received, { status: incoming.statusCode ?? 500 }));
        });
        incoming.on("error", reject);
      });
      outgoing.on("error", reject);
      init.signal?.addEventListener("abort", () => outgoing.destroy(new Error("aborted")), { once: true });
      outgoing.end(body);
    });
  };
}
