// Runs `step` every `periodMs`, scheduled against the start time so that late steps do not
// push every later one back.
export function startTicker(periodMs: number, step: () => void): () => void {
  const started = performance.now();
  let count = 0;
  let timer: NodeJS.Timeout;
  const schedule = () => {
    count += 1;
    const due = started + count * periodMs;
    timer = setTimeout(run, Math.max(0, due - performance.now()));
  };
  const run = () => {
    step();
    // After a long stall, skip the missed steps rather than running them in a burst.
    const behind = Math.floor((performance.now() - started) / periodMs) - count;
    if (behind > 0) count += behind;
    schedule();
  };
  schedule();
  return () => clearTimeout(timer);
}
