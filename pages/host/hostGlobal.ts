// The page interface that the host injects at document start. Its absence means the page runs
// outside the host (a plain browser, a page test without a fake host).
export type EventHandler = (payload: unknown) => void;
export type Unsubscribe = () => Promise<void>;

export type PebblewickHost = {
  readonly invoke: (command: string, args?: Record<string, unknown>) => Promise<unknown>;
  readonly listen: (event: string, handler: EventHandler) => Promise<Unsubscribe>;
  readonly deliver: (event: string, payload: unknown) => void;
};

declare global {
  var __PEBBLEWICK_HOST__: PebblewickHost | undefined;
}

// Looked up on every call rather than once at import, so a test can install a fake host after
// the modules that use it were loaded.
export function currentHost(): PebblewickHost | undefined {
  const host = globalThis.__PEBBLEWICK_HOST__;
  return host !== undefined && typeof host.invoke === "function" && typeof host.listen === "function"
    ? host
    : undefined;
}

export function isInsideHost(): boolean {
  return currentHost() !== undefined;
}
