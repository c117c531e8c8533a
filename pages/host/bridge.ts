import type { z } from "zod";
import { currentHost, type EventHandler, type Unsubscribe } from "./hostGlobal";

export const HOST_REQUIRED_MESSAGE = "Pebblewick 호스트 안에서만 할 수 있어요";

export class HostRequiredError extends Error {
  constructor(readonly command: string) {
    super(`${HOST_REQUIRED_MESSAGE}: ${command}`);
    this.name = "HostRequiredError";
  }
}

// A call that must reach the host. Inside, it resolves with the command's JSON result or rejects
// with the host's rejection value as is: the bare ErrorCode text, or the bridge's refusal text.
export function invoke(command: string, args?: Record<string, unknown>): Promise<unknown> {
  const host = currentHost();
  if (host === undefined) {
    return Promise.reject(new HostRequiredError(command));
  }
  return args === undefined ? host.invoke(command) : host.invoke(command, args);
}

// A read that has a fixed answer outside the host.
export function readOr(
  command: string,
  fallback: unknown,
  args?: Record<string, unknown>,
): Promise<unknown> {
  return currentHost() === undefined ? Promise.resolve(fallback) : invoke(command, args);
}

// What a subscription made outside the host gives back.
export const unsubscribeNothing: Unsubscribe = () => Promise.resolve();

// Inside the host it resolves to the unsubscribe function; outside it subscribes nothing.
export function listen(event: string, handler: EventHandler): Promise<Unsubscribe> {
  const host = currentHost();
  return host === undefined ? Promise.resolve(unsubscribeNothing) : host.listen(event, handler);
}

// Like listen, but a payload that does not have the exact expected shape is ignored.
export function listenParsed<Schema extends z.ZodType>(
  event: string,
  schema: Schema,
  handler: (payload: z.infer<Schema>) => void,
): Promise<Unsubscribe> {
  return listen(event, (payload) => {
    const parsed = schema.safeParse(payload);
    if (parsed.success) {
      handler(parsed.data);
    }
  });
}
