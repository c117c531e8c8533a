import type { IncomingMessage, ServerResponse } from "node:http";
import type { DeviceRegistry } from "../devices";
import type { Faults } from "../faults";
import type { Log } from "../log";
import { createRateLimiter, type Clock, type RateLimiter } from "../rateLimiter";
import { applyCors } from "./cors";
import { readJsonBody } from "./readJsonBody";
import { failure, type Reply, type Route } from "./route";

type RestOptions = {
  routes: readonly Route[];
  devices: DeviceRegistry;
  faults: Faults;
  log: Log;
  clock: Clock;
  allowedOrigins: readonly string[];
  requestsPerMinute: number;
};

// Answers every request that is not the realtime connection, and logs one line for each.
export function createRestHandler(options: RestOptions) {
  const { routes, devices, faults, log, clock } = options;
  const limiters = new Map<string, RateLimiter>();

  function limited(request: IncomingMessage): boolean {
    const address = request.socket.remoteAddress ?? "";
    let limiter = limiters.get(address);
    if (limiter === undefined) {
      limiter = createRateLimiter(options.requestsPerMinute, options.requestsPerMinute / 60, clock);
      limiters.set(address, limiter);
    }
    return !limiter.take();
  }

  async function answer(request: IncomingMessage, method: string, path: string): Promise<Reply> {
    if (method === "OPTIONS") return { status: 204 };
    const fault = faults.takeRest(method, path);
    if (fault !== undefined) return fault.code === undefined ? { status: fault.status } : failure(fault.status, fault.code);
    if (limited(request)) return failure(429, "RATE_LIMITED");
    const samePath = routes.filter((route) => route.path === path);
    const route = samePath.find((candidate) => candidate.method === method);
    if (route === undefined) return failure(samePath.length === 0 ? 404 : 405, "INVALID_INPUT");
    const device = route.authenticated ? devices.authenticate(bearerToken(request) ?? "") : undefined;
    if (route.authenticated && device === undefined) return failure(401, "UNAUTHORIZED");
    if (!route.readsBody) return route.run({ device, body: undefined });
    const body = await readJsonBody(request);
    if (body.kind === "too-large") return failure(413, "INVALID_INPUT");
    if (body.kind !== "json") return failure(400, "INVALID_INPUT");
    return route.run({ device, body: body.value });
  }

  return async (request: IncomingMessage, response: ServerResponse): Promise<void> => {
    const started = performance.now();
    const method = request.method ?? "GET";
    const path = new URL(request.url ?? "/", "http://server").pathname;
    let reply: Reply;
    try {
      reply = await answer(request, method, path);
    } catch (error) {
      log(`${method} ${path} failed: ${String(error)}`);
      reply = failure(500, "INTERNAL_ERROR");
    }
    applyCors(request, response, options.allowedOrigins);
    response.setHeader("Cache-Control", "no-store");
    if (reply.body === undefined) {
      response.writeHead(reply.status).end();
    } else {
      response.writeHead(reply.status, { "Content-Type": "application/json; charset=utf-8" });
      response.end(JSON.stringify(reply.body));
    }
    log(`${method} ${path} ${reply.status} ${(performance.now() - started).toFixed(1)}ms`);
  };
}

function bearerToken(request: IncomingMessage): string | undefined {
  const match = /^Bearer (\S+)$/.exec(request.headers.authorization ?? "");
  return match?.[1];
}
