import type { IncomingMessage, ServerResponse } from "node:http";
import { clipped } from "../clipped";
import { createAddressLimiters } from "../limits/addressLimiters";
import { clientAddress } from "../limits/clientAddress";
import type { DeviceRegistry } from "../devices/deviceRegistry";
import type { Faults } from "../faults";
import type { Log } from "../log";
import { createRateLimiter, type Clock } from "../limits/rateLimiter";
import type { RefusalLog } from "../limits/refusalLog";
import { createSpreadWork, promisesKept } from "../limits/spreadWork";
import { whenWritten } from "./answerWritten";
import { applyCors } from "./cors";
import { bodyLeftUnread, readJsonBody } from "./readJsonBody";
import { atCapacity, failure, type Reply, type Route } from "./route";

type RestOptions = {
  routes: readonly Route[];
  devices: DeviceRegistry;
  faults: Faults;
  log: Log;
  clock: Clock;
  allowedOrigins: readonly string[];
  requestsPerMinute: number;
  // Requests from every address together, a second; past it a request is answered 503.
  requestsPerSecond: number;
  // Answers of 429 an address gets a minute; past them its requests are not answered.
  refusalsPerMinute: number;
  // Addresses each budget per address keeps at once.
  addressesKept: number;
  refusals: RefusalLog;
};

// A request past its address's budget.
const overBudget = failure(429, "RATE_LIMITED");

// The pages send every body as JSON. A body of a type that a form may send, text/plain say, would
// let any web page its user visits register devices on the user's server without asking first.
function isJson(request: IncomingMessage): boolean {
  const type = request.headers["content-type"]?.split(";")[0]?.trim().toLowerCase();
  return type === "application/json";
}

// Answers every request that is not the realtime connection, and logs one line for each answer
// written but those refused for their rate; answers never written are counted with the refusals.
// Nothing a request does may end the process: every room lives in it.
export function createRestHandler(options: RestOptions) {
  const { routes, devices, faults, log, clock, refusals } = options;
  const limiters = createAddressLimiters(options.requestsPerMinute, clock, options.addressesKept);
  const refusalBudgets = createAddressLimiters(options.refusalsPerMinute, clock, options.addressesKept);
  const capacity = createRateLimiter(options.requestsPerSecond, options.requestsPerSecond, clock);
  // The bodies that have come are read a share at each turn of the loop, each timed with the
  // answer that follows its reading in promises, and each address's in turn with the others'.
  const bodiesIn = createSpreadWork(5, () => performance.now(), promisesKept);
  // A stopping server closes its database while requests may still be coming in.
  let stopping = false;

  async function answer(request: IncomingMessage, method: string, path: string): Promise<Reply> {
    if (method === "OPTIONS") return { status: 204 };
    const fault = faults.takeRest(method, path);
    if (fault !== undefined) return fault.code === undefined ? { status: fault.status } : failure(fault.status, fault.code);
    const samePath = routes.filter((route) => route.path === path);
    const route = samePath.find((candidate) => candidate.method === method);
    if (route === undefined) return failure(samePath.length === 0 ? 404 : 405, "INVALID_INPUT");
    const device = route.authenticated ? devices.authenticate(bearerToken(request) ?? "") : undefined;
    if (route.authenticated && device === undefined) return failure(401, "UNAUTHORIZED");
    if (!route.readsBody) return route.run({ device, body: undefined });
    if (!isJson(request)) return failure(415, "INVALID_INPUT");
    const address = clientAddress(request.socket);
    const body = await readJsonBody(request, { add: (job) => bodiesIn.add(job, address) });
    if (stopping) return atCapacity;
    if (body.kind === "too-large") return failure(413, "INVALID_INPUT");
    if (body.kind !== "json") return failure(400, "INVALID_INPUT");
    return route.run({ device, body: body.value });
  }

  async function serve(request: IncomingMessage, response: ServerResponse, method: string, target: string) {
    const started = performance.now();
    const address = clientAddress(request.socket);
    // Before anything else about the request, so that no kind of it is answered past the budget.
    if (!limiters.take(address)) {
      refuse(address, request, response);
      return;
    }
    if (!capacity.take()) {
      refusals.note(address, "requests refused at capacity");
      answerWith(request, response, atCapacity);
      return;
    }
    if (stopping) {
      answerWith(request, response, atCapacity);
      return;
    }
    const path = pathOf(target);
    const shown = clipped(path ?? target);
    let reply: Reply;
    try {
      reply = path === undefined ? failure(400, "INVALID_INPUT") : await answer(request, method, path);
    } catch (error) {
      log(`${method} ${shown} failed: ${String(error)}`);
      reply = failure(500, "INTERNAL_ERROR");
    }
    answerWith(request, response, reply);
    const line = `${method} ${shown} ${reply.status} ${(performance.now() - started).toFixed(1)}ms`;
    whenWritten(request, response, (written) => (written ? log(line) : refusals.note(address, "requests not answered")));
  }

  // Counted in the log of refusals instead of a line each. Past its budget of answers, a client
  // that keeps asking (pipelining on a kept-alive connection, say) loses the connection instead:
  // each answer would cost the server as much as the request costs the client.
  function refuse(address: string, request: IncomingMessage, response: ServerResponse): void {
    refusals.note(address, "requests refused");
    if (refusalBudgets.take(address)) answerWith(request, response, overBudget);
    else request.socket.destroy();
  }

  function answerWith(request: IncomingMessage, response: ServerResponse, reply: Reply): void {
    applyCors(request, response, options.allowedOrigins);
    response.setHeader("Cache-Control", "no-store");
    // Its client could go on sending the body it was answered before, a byte at a time, for as
    // long as the server went on reading it.
    if (bodyLeftUnread(request) || stopping) response.setHeader("Connection", "close");
    send(response, reply);
  }

  return {
    // Settles once the answer is worked out and handed on.
    handle(request: IncomingMessage, response: ServerResponse): Promise<void> {
      const method = request.method ?? "GET";
      const target = request.url ?? "/";
      return serve(request, response, method, target).catch((error: unknown) => {
        log(`${method} ${clipped(target)} failed while answering: ${String(error)}`);
        if (!response.headersSent) send(response, failure(500, "INTERNAL_ERROR"));
        else if (!response.writableEnded) response.destroy();
      });
    },
    // An address past its answers of 429 has its new connections closed before anything on them
    // is read: every request pipelined on one would be read before the first closed it.
    shutOut: (address: string): boolean => refusalBudgets.spent(address),
    // From now on every request is answered 503, a body that ends later too, and none reaches
    // the database: the bodies already read are answered so at once.
    stop(): void {
      stopping = true;
      bodiesIn.finish();
    },
  };
}

// Undefined for a target the HTTP parser lets through but no URL can hold, such as "//a:99999".
function pathOf(target: string): string | undefined {
  try {
    return new URL(target, "http://server").pathname;
  } catch {
    return undefined;
  }
}

function send(response: ServerResponse, reply: Reply): void {
  if (reply.body === undefined) {
    response.writeHead(reply.status, reply.headers).end();
    return;
  }
  const body = JSON.stringify(reply.body);
  response.writeHead(reply.status, { ...reply.headers, "Content-Type": "application/json; charset=utf-8" });
  response.end(body);
}

function bearerToken(request: IncomingMessage): string | undefined {
  const match = /^Bearer (\S+)$/.exec(request.headers.authorization ?? "");
  return match?.[1];
}
