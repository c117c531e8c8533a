import { describe, expect, it } from "vitest";
import { expectRangeError } from "./testing/expectRangeError";
import { tickDeadline } from "./tickDeadline";

describe("tickDeadline", () => {
  const world = (tick: number) => ({ tick, rules: { tickMs: 50, moveSpeedUnitsPerSecond: 240, playerRadius: 24 } });

  it.each([
    { label: "a whole number of ticks", tick: 10, ms: 600, deadline: 22 },
    { label: "a part of a tick, rounded up", tick: 10, ms: 1, deadline: 11 },
    { label: "just over a tick", tick: 10, ms: 51, deadline: 12 },
    { label: "the last safe deadline", tick: Number.MAX_SAFE_INTEGER - 12, ms: 600, deadline: Number.MAX_SAFE_INTEGER },
  ])("counts $label", ({ tick, ms, deadline }) => {
    expect(tickDeadline(world(tick), ms)).toBe(deadline);
  });

  it("refuses a deadline past the safe ticks", () => {
    expectRangeError(() => tickDeadline(world(Number.MAX_SAFE_INTEGER - 11), 600), "Combat deadline exceeds safe ticks.");
  });
});
