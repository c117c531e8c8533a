import { describe, expect, it } from "vitest";
import { createAddressLimiters } from "../src/limits/addressLimiters";

const address = (index: number) => `10.${Math.floor(index / 65_536)}.${Math.floor(index / 256) % 256}.${index % 256}`;

describe("the budgets per address", () => {
  it("forget the addresses gone quiet, a share at each request, and keep the one still spent", () => {
    let now = 0;
    const limiters = createAddressLimiters(2, () => now, 10_000);
    for (let index = 0; index < 1000; index += 1) limiters.take(address(index));
    now = 59_000;
    expect([limiters.take("spent"), limiters.take("spent"), limiters.take("spent")]).toEqual([true, true, false]);
    expect(limiters.size()).toBe(1001);

    now = 60_000;

    expect(limiters.take("spent")).toBe(false);
    expect(limiters.size()).toBeGreaterThan(900);
    for (let request = 0; request < 100; request += 1) limiters.take("spent");
    expect(limiters.size()).toBe(1);
    expect([limiters.take(address(0)), limiters.take(address(0)), limiters.take(address(0))]).toEqual([true, true, false]);
  });

  // A flood of never-seen addresses, one request each, within the minute no sweep comes.
  it("keep no more addresses than they may, and forget the fullest first, never what an address owes", () => {
    let now = 0;
    const limiters = createAddressLimiters(60, () => now, 100);
    for (let request = 0; request < 60; request += 1) limiters.take("spent");
    limiters.takeIntoDebt("owing", 600);
    for (let index = 0; index < 5000; index += 1) {
      now += 0.1;
      expect(limiters.take(address(index))).toBe(true);
    }

    expect(limiters.size()).toBe(100);
    expect([limiters.spent("spent"), limiters.take("spent"), limiters.spent("owing"), limiters.take("owing")]).toEqual([true, false, true, false]);
    expect([limiters.take(address(4999)), limiters.take(address(4998))]).toEqual([true, true]);
  });

  it("take in a new address when every address kept is spent", () => {
    const limiters = createAddressLimiters(1, () => 0, 4);
    for (let index = 0; index < 4; index += 1) limiters.take(address(index));

    expect(limiters.take("new")).toBe(true);
    expect(limiters.size()).toBe(4);
  });
});
