import { afterEach, describe, expect, it, vi } from "vitest";

// A fresh module each time: turning the marks on lasts for the page's life.
async function freshTrace() {
  vi.resetModules();
  return import("./latencyTrace");
}

afterEach(() => {
  vi.restoreAllMocks();
});

describe("latency marks", () => {
  it("write nothing unless the page turned them on", async () => {
    const log = vi.spyOn(console, "log").mockImplementation(() => undefined);
    const { traceFrame, traceLatency } = await freshTrace();
    traceLatency("scene");
    traceFrame(1000);
    expect(log).not.toHaveBeenCalled();
  });

  it("write one line per mark, a frame's time told on the wall clock", async () => {
    const log = vi.spyOn(console, "log").mockImplementation(() => undefined);
    vi.spyOn(Date, "now").mockReturnValue(1_700_000_000_500);
    vi.spyOn(performance, "now").mockReturnValue(2000);
    const { startLatencyTrace, traceFrame, traceLatency } = await freshTrace();
    startLatencyTrace("overlay");
    traceLatency("local-input", 7);
    traceFrame(1990);
    expect(log.mock.calls).toEqual([
      ["trace 1700000000500.000 overlay local-input 7"],
      ["trace 1700000000500.000 overlay frame 1700000000490.0"],
    ]);
  });
});
