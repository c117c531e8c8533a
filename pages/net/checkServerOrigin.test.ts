import { describe, expect, it } from "vitest";
import { checkServerOrigin } from "./checkServerOrigin";

const canonical = [
  "http://127.0.0.1:8787",
  "https://pebblewick.example",
  "https://pebblewick.example:8443",
  "http://[::1]:3000",
];

describe("checkServerOrigin", () => {
  it.each(canonical)("accepts %s", (origin) => {
    expect(checkServerOrigin(origin)).toBe(origin);
  });

  it.each([
    { label: "a trailing slash", origin: "https://pebblewick.example/" },
    { label: "a path", origin: "https://pebblewick.example/v1" },
    { label: "a query", origin: "https://pebblewick.example?x=1" },
    { label: "another scheme", origin: "ws://pebblewick.example" },
    { label: "a deep-link scheme", origin: "pebblewick://invite" },
    { label: "an upper-case host", origin: "https://Pebblewick.example" },
    { label: "the default port written out", origin: "https://pebblewick.example:443" },
    { label: "a user name", origin: "https://me@pebblewick.example" },
    { label: "spaces around it", origin: " https://pebblewick.example" },
    { label: "no scheme", origin: "pebblewick.example" },
    { label: "nothing", origin: "" },
  ])("refuses $label", ({ origin }) => {
    expect(() => checkServerOrigin(origin)).toThrow(/PEBBLEWICK_SERVER_ORIGIN/);
  });
});
