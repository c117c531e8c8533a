import type { ServerErrorCode } from "../../../pages/net";
import type { Device } from "../devices/storedDevice";

export type Reply = { status: number; body?: unknown; headers?: Record<string, string> };

export type Route = {
  method: string;
  path: string;
  // A route with a device answers only requests with a valid access token.
  authenticated: boolean;
  // A route with a body reads one JSON value first; without one it reads nothing.
  readsBody: boolean;
  run: (request: { device: Device | undefined; body: unknown }) => Reply | Promise<Reply>;
};

export function failure(status: number, code: ServerErrorCode): Reply {
  return { status, body: { ok: false, code } };
}

// Past what the server holds of every client together: the client may ask again later, and the
// pages then tell their user so without reading a body.
export const atCapacity: Reply = { status: 503, headers: { "Retry-After": "10" } };
