import { afterEach, describe, expect, it, vi } from "vitest";
import { createRefusalLog } from "../src/refusalLog";

afterEach(() => {
  vi.useRealTimers();
});

describe("the log of refusals", () => {
  it("says at the end of each window, in a line per address, what each was refused, and nothing while none is", () => {
    vi.useFakeTimers();
    const lines: string[] = [];
    const refusals = createRefusalLog((line) => lines.push(line), 10_000);

    for (let count = 0; count < 5000; count += 1) refusals.note("10.0.0.1", "events refused");
    refusals.note("10.0.0.1", "connections cut past their budget of refusals");
    refusals.note("10.0.0.2", "requests refused");
    vi.advanceTimersByTime(9_999);
    expect(lines).toEqual([]);
    vi.advanceTimersByTime(1);
    vi.advanceTimersByTime(60_000);

    expect(lines).toEqual([
      "from 10.0.0.1 in the last 10 s: 5000 events refused, 1 connections cut past their budget of refusals",
      "from 10.0.0.2 in the last 10 s: 1 requests refused",
    ]);
  });

  it("says what it still counts when the server closes", () => {
    vi.useFakeTimers();
    const lines: string[] = [];
    const refusals = createRefusalLog((line) => lines.push(line), 10_000);
    refusals.note("10.0.0.2", "handshakes refused");

    refusals.flush();
    vi.advanceTimersByTime(60_000);

    expect(lines).toEqual(["from 10.0.0.2 in the last 10 s: 1 handshakes refused"]);
  });
});
