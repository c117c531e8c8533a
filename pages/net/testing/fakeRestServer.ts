import { createServer, type IncomingHttpHeaders, type Server } from "node:http";
import type { AddressInfo } from "node:net";

export type ReceivedRequest = {
  method: string;
  path: string;
  headers: IncomingHttpHeaders;
  body: string;
};

// What the server answers next: a status with a body text (held open after the text when
// `hold` is set), or no answer at all.
export type Reply = { status: number; body: string; contentType?: string; hold?: boolean } | "silence";

export type FakeRestServer = {
  origin: string;
  received: ReceivedRequest[];
  reply: (next: Reply) => void;
  // Resolves once `count` requests have arrived; needs no timer, so fake timers do not move.
  arrived: (count: number) => Promise<void>;
  close: () => Promise<void>;
};

export const json = (status: number, value: unknown): Reply => ({ status, body: JSON.stringify(value) });

// A real HTTP server on the loopback, so the client's requests go through the real fetch, with
// its real headers, body streams and aborts.
export async function startFakeRestServer(): Promise<FakeRestServer> {
  const received: ReceivedRequest[] = [];
  let next: Reply = json(200, {});
  const waiters: { count: number; resolve: () => void }[] = [];
  const wakeWaiters = () => {
    for (const waiter of waiters.filter(({ count }) => received.length >= count)) {
      waiters.splice(waiters.indexOf(waiter), 1);
      waiter.resolve();
    }
  };
  const server: Server = createServer((request, response) => {
    const chunks: Buffer[] = [];
    request.on("data", (chunk: Buffer) => chunks.push(chunk));
    request.on("end", () => {
      received.push({
        method: request.method ?? "",
        path: request.url ?? "",
        headers: request.headers,
        body: Buffer.concat(chunks).toString("utf8"),
      });
      wakeWaiters();
      if (next === "silence") return;
      response.writeHead(next.status, { "Content-Type": next.contentType ?? "application/json" });
      if (next.hold === true) response.write(next.body);
      else response.end(next.body);
    });
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address() as AddressInfo;
  return {
    origin: `http://127.0.0.1:${port}`,
    received,
    reply: (reply) => {
      next = reply;
    },
    arrived: (count) =>
      new Promise((resolve) => {
        waiters.push({ count, resolve });
        wakeWaiters();
      }),
    close: () =>
      new Promise((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}
