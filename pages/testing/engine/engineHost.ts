import type { Page } from "playwright-core";
import type { FakeCall, FakeCommandHandler } from "../../host/fakeHost";

export type EngineHost = {
  // Answers the command with the handler's value; a handler that throws or
  // rejects makes the page's call reject with that value, as the host does
  // with an ErrorCode text.
  answer(command: string, handler: FakeCommandHandler): void;
  refuse(command: string, rejection: string): void;
  calls(command?: string): readonly FakeCall[];
  deliver(event: string, payload: unknown): Promise<void>;
};

type Settled = { ok: true; value: unknown } | { ok: false; rejection: unknown };

const invokeBinding = "__pebblewickEngineInvoke";

// The page side of the fake: the same interface the host injects at document
// start (see host/hostGlobal.ts), installed the same way, before any page
// script runs. Commands are answered by the test, in node.
const pageSide = `(() => {
  const listeners = new Map();
  const deliver = (event, payload) => {
    for (const handler of [...(listeners.get(event) ?? [])]) handler(payload);
  };
  const invoke = (command, args = {}) =>
    window.${invokeBinding}(command, args).then((settled) =>
      settled.ok ? settled.value : Promise.reject(settled.rejection));
  const listen = (event, handler) => {
    const forEvent = listeners.get(event) ?? new Set();
    listeners.set(event, forEvent);
    const entry = (payload) => handler(payload);
    forEvent.add(entry);
    return Promise.resolve(() => {
      forEvent.delete(entry);
      return Promise.resolve();
    });
  };
  Object.defineProperty(globalThis, "__PEBBLEWICK_HOST__", {
    value: Object.freeze({ invoke, listen, deliver }),
    configurable: true,
    writable: true,
  });
})();`;

// Installs the fake into every document the page loads from now on; call it
// before the first navigation.
export async function installEngineHost(page: Page): Promise<EngineHost> {
  const handlers = new Map<string, FakeCommandHandler>();
  const calls: FakeCall[] = [];
  await page.exposeFunction(invokeBinding, async (command: string, args: Record<string, unknown>): Promise<Settled> => {
    calls.push({ command, args });
    const handler = handlers.get(command);
    if (handler === undefined) return { ok: false, rejection: `Command ${command} not found` };
    try {
      return { ok: true, value: await handler(args) };
    } catch (rejection: unknown) {
      return { ok: false, rejection };
    }
  });
  await page.addInitScript(pageSide);
  return {
    answer(command, handler) {
      handlers.set(command, handler);
    },
    refuse(command, rejection) {
      handlers.set(command, () => {
        throw rejection;
      });
    },
    calls(command) {
      return calls.filter((call) => command === undefined || call.command === command);
    },
    async deliver(event, payload) {
      await page.evaluate(
        ([name, value]) => globalThis.__PEBBLEWICK_HOST__?.deliver(name, value),
        [event, payload] as const,
      );
    },
  };
}
