import { describe, expect, it } from "vitest";
import { createAddressLimiters } from "../src/limits/addressLimiters";

describe("the budgets per address", () => {
  it("forgets the addresses gone quiet and keeps the one still spent", () => {
    let now = 0;
    const limiters = createAddressLimiters(2, () => now);
    for (let index = 0; index < 1000; index += 1) limiters.take(`10.0.${Math.floor(index / 256)}.${index % 256}`);
    now = 59_000;
    expect([limiters.take("spent"), limiters.take("spent"), limiters.take("spent")]).toEqual([true, true, false]);
    expect(limiters.size()).toBe(1001);

    now = 60_000;

    expect(limiters.take("spent")).toBe(false);
    expect(limiters.size()).toBe(1);
    expect([limiters.take("10.0.0.0"), limiters.take("10.0.0.0"), limiters.take("10.0.0.0")]).toEqual([true, true, false]);
  });
});
