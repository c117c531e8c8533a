import type { Log } from "../log";
import { createRateLimiter } from "./rateLimiter";

// Lines of ordinary events said in full: a burst of these, then these a second.
const fullLines = { burst: 20, perSecond: 2 };

// What the server turned away, said once per address and window: a client past its budgets
// would otherwise write a line per refusal, as fast as it can send.
export function createRefusalLog(log: Log, windowMs: number) {
  const counts = new Map<string, Map<string, number>>();
  let timer: NodeJS.Timeout | undefined;
  const lines = createRateLimiter(fullLines.burst, fullLines.perSecond, Date.now);

  function flush(): void {
    clearTimeout(timer);
    timer = undefined;
    const seconds = windowMs / 1000;
    for (const [address, kinds] of counts) {
      const listed = [...kinds].map(([what, count]) => `${count} ${what}`).join(", ");
      log(`from ${address} in the last ${seconds} s: ${listed}`);
    }
    counts.clear();
  }

  // `what` names the thing turned away, in the plural: "events refused".
  function note(address: string, what: string): void {
    let kinds = counts.get(address);
    if (kinds === undefined) {
      kinds = new Map();
      counts.set(address, kinds);
    }
    kinds.set(what, (kinds.get(what) ?? 0) + 1);
    timer ??= setTimeout(flush, windowMs);
  }

  return {
    note,
    // An ordinary event (a connection closed) is said in a line of its own while they come few
    // at a time; thousands at once are summed up with the refusals.
    say(address: string, line: string, what: string): void {
      if (lines.take()) log(line);
      else note(address, what);
    },
    // Says what is still counted, as the server closes.
    flush,
  };
}

export type RefusalLog = ReturnType<typeof createRefusalLog>;
