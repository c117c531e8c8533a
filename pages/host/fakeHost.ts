import type { EventHandler, PebblewickHost, Unsubscribe } from "./hostGlobal";

export type FakeCommandHandler = (args: Record<string, unknown>) => unknown;

export type FakeCall = { readonly command: string; readonly args: Record<string, unknown> };

// A stand-in for the host in page tests: test code answers the commands, injects events and,
// with hold and release, decides when the answers arrive.
export function createFakeHost() {
  const handlers = new Map<string, FakeCommandHandler>();
  const listeners = new Map<string, Set<EventHandler>>();
  const calls: FakeCall[] = [];
  let held: (() => void)[] | undefined;

  const settle = (command: string, args: Record<string, unknown>): Promise<unknown> => {
    const handler = handlers.get(command);
    if (handler === undefined) {
      return Promise.reject(`Command ${command} not found`);
    }
    try {
      return Promise.resolve(handler(args));
    } catch (rejection: unknown) {
      return Promise.reject(rejection);
    }
  };

  const invoke = (command: string, args: Record<string, unknown> = {}): Promise<unknown> => {
    calls.push({ command, args });
    const queue = held;
    if (queue === undefined) {
      return settle(command, args);
    }
    return new Promise((resolve, reject) => {
      queue.push(() => settle(command, args).then(resolve, reject));
    });
  };

  const listen = (event: string, handler: EventHandler): Promise<Unsubscribe> => {
    const forEvent = listeners.get(event) ?? new Set<EventHandler>();
    listeners.set(event, forEvent);
    // Each subscription is its own entry, even for a handler that is already subscribed.
    const entry: EventHandler = (payload) => handler(payload);
    forEvent.add(entry);
    return Promise.resolve(() => {
      forEvent.delete(entry);
      return Promise.resolve();
    });
  };

  const deliver = (event: string, payload: unknown): void => {
    for (const handler of [...(listeners.get(event) ?? [])]) {
      handler(payload);
    }
  };

  const host: PebblewickHost = Object.freeze({ invoke, listen, deliver });

  return {
    host,
    // Makes the fake the page's host until the returned function removes it again.
    install(): () => void {
      Object.defineProperty(globalThis, "__PEBBLEWICK_HOST__", { value: host, configurable: true, writable: true });
      return () => {
        Reflect.deleteProperty(globalThis, "__PEBBLEWICK_HOST__");
      };
    },
    answer(command: string, handler: FakeCommandHandler): void {
      handlers.set(command, handler);
    },
    // Rejects every call of the command with this value, as the host does with an ErrorCode.
    refuse(command: string, rejection: string): void {
      handlers.set(command, () => Promise.reject(rejection));
    },
    emit: deliver,
    calls(): readonly FakeCall[] {
      return [...calls];
    },
    listenerCount(event: string): number {
      return listeners.get(event)?.size ?? 0;
    },
    // Answers wait from now on until release, which settles them in call order.
    hold(): void {
      held ??= [];
    },
    release(): void {
      const queue = held ?? [];
      held = undefined;
      for (const answer of queue) {
        answer();
      }
    },
  };
}

export type FakeHost = ReturnType<typeof createFakeHost>;
