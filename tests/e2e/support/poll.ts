// The desktop answers asynchronously, so every check of it is retried until a deadline; the last
// probe's answer is returned either way.
export async function poll<T>(probe: () => T | undefined, deadlineMs: number, everyMs = 50): Promise<T | undefined> {
  const end = Date.now() + deadlineMs;
  for (;;) {
    const value = probe();
    if (value !== undefined || Date.now() > end) return value;
    await sleep(everyMs);
  }
}

export async function becomesTrue(condition: () => boolean, deadlineMs: number, everyMs = 50): Promise<boolean> {
  return (await poll(() => (condition() ? true : undefined), deadlineMs, everyMs)) ?? false;
}

export function sleep(ms: number): Promise<void> {
  return new Promise((wake) => setTimeout(wake, ms));
}
