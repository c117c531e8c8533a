import { afterEach, describe, expect, it, vi } from "vitest";
import { addressesLined, createRefusalLog } from "../src/limits/refusalLog";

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

  // Many addresses, each seen once, are what a flood from a large network looks like.
  it.each([
    { label: "a few more addresses", quiet: 0, others: "from 10 other addresses" },
    { label: "60,000 addresses never seen before", quiet: 60_000, others: "from more than 970 other addresses" },
  ])("lines the busiest addresses of a window and sums up the rest, among $label", ({ quiet, others }) => {
    vi.useFakeTimers();
    const lines: string[] = [];
    const refusals = createRefusalLog((line) => lines.push(line), 10_000);
    const busy = Array.from({ length: addressesLined + 10 }, (_, index) => ({ address: `10.1.0.${index}`, count: 100 + index }));

    for (const { address, count } of busy) for (let event = 0; event < count; event += 1) refusals.note(address, "events refused");
    for (let index = 0; index < quiet; index += 1) refusals.note(`10.2.${index >> 8}.${index & 255}`, "requests refused");
    vi.advanceTimersByTime(10_000);

    const busiest = busy.slice(10).reverse();
    expect(lines).toEqual([
      ...busiest.map(({ address, count }) => `from ${address} in the last 10 s: ${count} events refused`),
      `${others} in the last 10 s: ${quiet > 0 ? `${quiet} requests refused, ` : ""}${100 * 10 + 45} events refused`,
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

  it("says ordinary events in a line each while they come few at a time, and sums up a burst of them", () => {
    vi.useFakeTimers();
    const lines: string[] = [];
    const log = createRefusalLog((line) => lines.push(line), 10_000);

    for (let index = 0; index < 5; index += 1) log.say("10.0.0.3", `connection of d${index} closed: transport close`, "connections closed");
    vi.advanceTimersByTime(60_000);
    for (let index = 0; index < 18_000; index += 1) log.say("10.0.0.4", `connection of e${index} closed: transport close`, "connections closed");
    vi.advanceTimersByTime(10_000);

    expect(lines.slice(0, 5)).toEqual(Array.from({ length: 5 }, (_, index) => `connection of d${index} closed: transport close`));
    expect(lines.length).toBeLessThan(50);
    expect(lines.at(-1)).toMatch(/^from 10\.0\.0\.4 in the last 10 s: \d{5} connections closed$/);
  });
});

