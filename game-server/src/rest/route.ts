import type { ServerErrorCode } from "../../../pages/net";
import type { Device } from "../devices/storedDevice";

export type Reply = { status: number; body?: unknown };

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
