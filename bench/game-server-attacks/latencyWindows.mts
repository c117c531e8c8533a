// The mean time of the requests sent in the attack's first ten seconds and in its last ten, as
// totals and counts, so that the figures of several processes add up.
const windowSeconds = 10;

export function createLatencyWindows() {
  let startedAt = 0;
  const seconds: { micros: number; count: number }[] = [];
  const windowOf = (from: number) => {
    const kept = seconds.slice(Math.max(0, from), from + windowSeconds);
    // A second in which no request was sent is a hole, which reduce passes over.
    return { micros: kept.reduce((sum, second) => sum + second.micros, 0), count: kept.reduce((sum, second) => sum + second.count, 0) };
  };
  return {
    start(): void {
      startedAt = performance.now();
    },
    add(sentAt: number, answeredAt: number): void {
      const second = Math.floor((sentAt - startedAt) / 1000);
      const kept = (seconds[second] ??= { micros: 0, count: 0 });
      kept.micros += Math.round((answeredAt - sentAt) * 1000);
      kept.count += 1;
    },
    // The second under way is left out: its slower requests have not all been answered yet.
    figures(): Record<string, number> {
      const whole = Math.floor((performance.now() - startedAt) / 1000);
      const first = windowOf(0);
      const last = windowOf(whole - windowSeconds);
      return { firstMicros: first.micros, firstCount: first.count, lastMicros: last.micros, lastCount: last.count };
    },
  };
}
