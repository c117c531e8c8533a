// Marks on the road from a key to the frame that shows it, read by bench/key-to-frame.mjs. Off
// unless the page turned them on (the host asks for it when the program traces); then each mark
// is one console line, "trace MS PAGE MARK DETAIL", MS on the wall clock in milliseconds. The wall
// clock, not the page's time origin: WebKit's origin was seen hundreds of milliseconds off it.
let tracingPage: string | undefined;

export function startLatencyTrace(page: string): void {
  tracingPage = page;
}

export function traceLatency(mark: string, detail?: string | number): void {
  if (tracingPage === undefined) return;
  console.log(`trace ${Date.now()}.000 ${tracingPage} ${mark}${detail === undefined ? "" : ` ${detail}`}`);
}

// A display frame, with its own time (the page's monotonic clock) told on the marks' wall clock.
export function traceFrame(frameTime: number): void {
  if (tracingPage === undefined) return;
  traceLatency("frame", (Date.now() - (performance.now() - frameTime)).toFixed(1));
}
