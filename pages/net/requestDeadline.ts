export type RequestDeadline = {
  signal: AbortSignal;
  release: () => void;
};

// The time-out is the page's own timer rather than AbortSignal.timeout, whose clock fake timers
// cannot reach, so a test can pass the 8 s without waiting for them.
export function requestDeadline(timeoutMs: number, callerSignal: AbortSignal | undefined): RequestDeadline {
  const controller = new AbortController();
  const abortWithCaller = () => controller.abort(callerSignal?.reason);
  const timer = setTimeout(
    () => controller.abort(new DOMException("The request timed out.", "TimeoutError")),
    timeoutMs,
  );
  if (callerSignal?.aborted === true) abortWithCaller();
  else callerSignal?.addEventListener("abort", abortWithCaller, { once: true });
  return {
    signal: controller.signal,
    release: () => {
      clearTimeout(timer);
      callerSignal?.removeEventListener("abort", abortWithCaller);
    },
  };
}
