// Timed marks for the benchmarks (bench/startup.mjs, bench/key-to-frame.mjs). Off unless the host
// marked the document, which it does when the program traces; then each mark is one console line,
// "trace MS PAGE MARK DETAIL", MS on the host's steady clock in milliseconds, as the host's own
// marks. A page cannot read that clock, so the host's mark holds the wall clock's lead on it; the
// page's time origin is no help (WebKit's was seen hundreds of milliseconds off the wall clock).
// Off, a mark costs the test of one flag.
type Tracing = { page: string; wallClockLead: number };

let tracing: Tracing | undefined;

// The marks' clock now. Date.now() counts whole milliseconds, so the moment lies anywhere in the
// millisecond after it; its middle halves the largest error and takes away its bias, which had
// put a page's mark before the host's mark of what the page had only then received.
function steadyNow(on: Tracing): number {
  return Date.now() + 0.5 - on.wallClockLead;
}

// A time of the page's own monotonic clock (an event's, a paint's, a frame's) on the marks' clock.
function steadyTime(on: Tracing, pageTime: number): number {
  return steadyNow(on) - (performance.now() - pageTime);
}

function write(on: Tracing, at: number, mark: string, detail?: string | number): void {
  console.log(`trace ${at.toFixed(3)} ${on.page} ${mark}${detail === undefined ? "" : ` ${detail}`}`);
}

// Turns the marks on when the host asks for them, with the page's start-up: its paints, its
// DOMContentLoaded and its load. Call it from the page's entry module, which runs before both.
export function startTrace(page: string): void {
  const wallClockLead = Number(document.documentElement.dataset["trace"]);
  if (!Number.isFinite(wallClockLead)) return;
  const on: Tracing = { page, wallClockLead };
  tracing = on;
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) write(on, steadyTime(on, entry.startTime), entry.name);
  }).observe({ type: "paint", buffered: true });
  document.addEventListener("DOMContentLoaded", () => traceMark("DOMContentLoaded"), { once: true });
  addEventListener("load", () => traceMark("load"), { once: true });
}

export function traceMark(mark: string, detail?: string | number): void {
  if (tracing === undefined) return;
  write(tracing, steadyNow(tracing), mark, detail);
}

// A display frame, with its own time told on the marks' clock.
export function traceFrame(frameTime: number): void {
  if (tracing === undefined) return;
  traceMark("frame", steadyTime(tracing, frameTime).toFixed(1));
}
