// Times in milliseconds kept as counts per 2 ms step, named so that the counters of several
// processes add up into one histogram, from which any percentile can still be read.
const stepMs = 2;

export function createTimeHistogram(name: string) {
  const counts = new Map<number, number>();
  return {
    add(milliseconds: number): void {
      const step = Math.floor(milliseconds / stepMs);
      counts.set(step, (counts.get(step) ?? 0) + 1);
    },
    counters(): Record<string, number> {
      return Object.fromEntries([...counts].map(([step, count]) => [`${name}@${step}`, count]));
    },
  };
}

// The value under which that fraction of the times fall (0.5 the median, 1 the largest), to the
// upper end of its step; NaN for none.
export function histogramPercentile(counters: Record<string, number>, name: string, fraction: number): number {
  const steps = Object.entries(counters)
    .filter(([key]) => key.startsWith(`${name}@`))
    .map(([key, count]) => ({ step: Number(key.slice(name.length + 1)), count }))
    .sort((a, b) => a.step - b.step);
  const total = steps.reduce((sum, { count }) => sum + count, 0);
  let seen = 0;
  for (const { step, count } of steps) {
    seen += count;
    if (seen >= Math.min(total, Math.ceil(fraction * total))) return (step + 1) * stepMs;
  }
  return Number.NaN;
}
