import type { Log } from "../log";
import { createRateLimiter } from "./rateLimiter";

// Lines of ordinary events said in full: a burst of these, then these a second.
const fullLines = { burst: 20, perSecond: 2 };
// Addresses counted one by one in a window; what the others do is summed up together, so that
// many addresses, never seen before and never again, hold no more than these.
export const addressesCounted = 1000;
// Addresses given a line of their own at the end of a window, the busiest; the rest share one.
export const addressesLined = 30;

type Counts = Map<string, number>;

const total = (kinds: Counts) => [...kinds.values()].reduce((sum, count) => sum + count, 0);
const listed = (kinds: Counts) => [...kinds].map(([what, count]) => `${count} ${what}`).join(", ");

function add(kinds: Counts, what: string, count = 1): void {
  kinds.set(what, (kinds.get(what) ?? 0) + count);
}

// What the server turned away, summed up once a window, the busiest addresses a line each: a
// client past its budgets would otherwise write a line per refusal, as fast as it can send.
export function createRefusalLog(log: Log, windowMs: number) {
  const counts = new Map<string, Counts>();
  // What addresses past those kept did in the window.
  const unkept: Counts = new Map();
  let timer: NodeJS.Timeout | undefined;
  const lines = createRateLimiter(fullLines.burst, fullLines.perSecond, Date.now);

  function flush(): void {
    clearTimeout(timer);
    timer = undefined;
    const seconds = windowMs / 1000;
    const busiest = [...counts].map(([address, kinds]) => ({ address, kinds, total: total(kinds) })).sort((a, b) => b.total - a.total);
    for (const { address, kinds } of busiest.slice(0, addressesLined)) log(`from ${address} in the last ${seconds} s: ${listed(kinds)}`);
    const rest = busiest.slice(addressesLined);
    const someUnkept = unkept.size > 0;
    for (const { kinds } of rest) for (const [what, count] of kinds) add(unkept, what, count);
    if (unkept.size > 0) {
      log(`from ${someUnkept ? "more than " : ""}${rest.length} other addresses in the last ${seconds} s: ${listed(unkept)}`);
    }
    counts.clear();
    unkept.clear();
  }

  // `what` names the thing turned away, in the plural: "events refused".
  function note(address: string, what: string): void {
    let kinds = counts.get(address);
    if (kinds === undefined && counts.size < addressesCounted) {
      kinds = new Map();
      counts.set(address, kinds);
    }
    add(kinds ?? unkept, what);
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
