import { afterEach, describe, expect, it, vi } from "vitest";
import { serverOrigin } from "./server-origin";

afterEach(() => {
  vi.unstubAllEnvs();
});

describe("serverOrigin at build time", () => {
  it("takes the environment's origin", () => {
    vi.stubEnv("PEBBLEWICK_SERVER_ORIGIN", "https://pebblewick.example");
    expect(serverOrigin()).toBe("https://pebblewick.example");
  });

  it("fails the build on an origin with a trailing slash", () => {
    vi.stubEnv("PEBBLEWICK_SERVER_ORIGIN", "https://pebblewick.example/");
    expect(() => serverOrigin()).toThrow(/PEBBLEWICK_SERVER_ORIGIN/);
  });

  it("takes the configured origin without the environment", () => {
    vi.stubEnv("PEBBLEWICK_SERVER_ORIGIN", "");
    expect(serverOrigin()).toMatch(/^https?:\/\/[^/]+$/);
  });
});
