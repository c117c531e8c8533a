import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

type PaintCallback = (list: { getEntries(): { name: string; startTime: number }[] }) => void;

// The page as the trace sees it: the host's mark on the document, its event listeners and the
// performance observer it starts, so a test can fire the page's paints and load events.
function fakePage(hostMark: string | undefined) {
  const listeners = new Map<string, () => void>();
  const observed: { callback: PaintCallback; options: unknown }[] = [];
  const listenOn = (target: string) => (type: string, listener: () => void) =>
    listeners.set(`${target} ${type}`, listener);
  vi.stubGlobal("document", {
    documentElement: { dataset: hostMark === undefined ? {} : { trace: hostMark } },
    addEventListener: listenOn("document"),
  });
  vi.stubGlobal("addEventListener", listenOn("window"));
  vi.stubGlobal(
    "PerformanceObserver",
    class {
      constructor(private readonly callback: PaintCallback) {}
      observe(options: unknown) {
        observed.push({ callback: this.callback, options });
      }
    },
  );
  return { listeners, observed };
}

// A fresh module each time: turning the marks on lasts for the page's life.
async function freshTrace() {
  vi.resetModules();
  return import("./trace");
}

let log: ReturnType<typeof vi.spyOn>;

// The host's mark: the wall clock is 1,000,000 ms ahead of the steady clock.
const wallClockLead = "1000000";

beforeEach(() => {
  log = vi.spyOn(console, "log").mockImplementation(() => undefined);
  vi.useFakeTimers({ toFake: ["Date", "performance"], now: 1_700_000_000_500 });
  // The page's own clock reads 2000 when the wall clock reads 1,700,000,002,500.
  vi.advanceTimersByTime(2000);
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("trace marks", () => {
  it.each([
    { label: "the page never started them", start: false, hostMark: wallClockLead },
    { label: "the host did not mark the document", start: true, hostMark: undefined },
  ])("write nothing when $label", async ({ start, hostMark }) => {
    const page = fakePage(hostMark);
    const { startTrace, traceFrame, traceMark } = await freshTrace();
    if (start) startTrace("overlay");
    traceMark("scene");
    traceFrame(1000);
    expect(log).not.toHaveBeenCalled();
    expect(page.observed).toEqual([]);
    expect(page.listeners.size).toBe(0);
  });

  it("write one line per mark on the steady clock, a frame's own time told on it too", async () => {
    fakePage(wallClockLead);
    const { startTrace, traceFrame, traceMark } = await freshTrace();
    startTrace("overlay");
    traceMark("local-input", 7);
    traceFrame(1990);
    expect(log.mock.calls).toEqual([
      ["trace 1699999002500.500 overlay local-input 7"],
      ["trace 1699999002500.500 overlay frame 1699999002490.5"],
    ]);
  });

  it("write the page's paints at their own times and its load events as they come", async () => {
    const page = fakePage(wallClockLead);
    const { startTrace } = await freshTrace();
    startTrace("main");
    expect(page.observed.map(({ options }) => options)).toEqual([{ type: "paint", buffered: true }]);
    page.observed[0]?.callback({ getEntries: () => [{ name: "first-contentful-paint", startTime: 1500.25 }] });
    vi.advanceTimersByTime(100);
    page.listeners.get("document DOMContentLoaded")?.();
    vi.advanceTimersByTime(100);
    page.listeners.get("window load")?.();
    expect(log.mock.calls).toEqual([
      ["trace 1699999002000.750 main first-contentful-paint"],
      ["trace 1699999002600.500 main DOMContentLoaded"],
      ["trace 1699999002700.500 main load"],
    ]);
  });
});
