import type { Log } from "./log";

// What the server turned away, said once per address and window: a client past its budgets
// would otherwise write a line per refusal, as fast as it can send.
export function createRefusalLog(log: Log, windowMs: number) {
  const counts = new Map<string, Map<string, number>>();
  let timer: NodeJS.Timeout | undefined;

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

  return {
    // `what` names the thing turned away, in the plural: "events refused".
    note(address: string, what: string): void {
      let kinds = counts.get(address);
      if (kinds === undefined) {
        kinds = new Map();
        counts.set(address, kinds);
      }
      kinds.set(what, (kinds.get(what) ?? 0) + 1);
      timer ??= setTimeout(flush, windowMs);
    },
    // Says what is still counted, as the server closes.
    flush,
  };
}

export type RefusalLog = ReturnType<typeof createRefusalLog>;
