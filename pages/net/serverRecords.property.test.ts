import { readdirSync, readFileSync } from "node:fs";
import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { z } from "zod";
import * as records from "./index";

const allValidators = Object.values(records as Record<string, unknown>).filter(
  (value): value is z.ZodType => value instanceof z.ZodType,
);
const strictValidators = allValidators.filter((validator) => validator !== records.connectionAuthSchema);

const fixtureDirectory = new URL("../../tests/fixtures/server-records/", import.meta.url);
const fixtures = readdirSync(fixtureDirectory).map(
  (file) =>
    JSON.parse(readFileSync(new URL(file, fixtureDirectory), "utf8")) as {
      record: string;
      accepted: { value: unknown }[];
    },
);
const acceptedByRecord = fixtures.map(({ accepted }) => accepted.map(({ value }) => value));
const acceptedStrictRecords = fixtures
  .filter(({ record }) => record !== "ConnectionAuth")
  .flatMap(({ accepted }) => accepted.map(({ value }) => value));

type Path = (string | number)[];

function pathsOf(value: unknown, prefix: Path = []): Path[] {
  if (typeof value !== "object" || value === null) return [prefix];
  const entries: [string | number, unknown][] = Array.isArray(value)
    ? value.map((item, index) => [index, item])
    : Object.entries(value);
  return [prefix, ...entries.flatMap(([key, item]) => pathsOf(item, [...prefix, key]))];
}

function replacedAt(value: unknown, path: Path, replacement: unknown): unknown {
  const [key, ...rest] = path;
  if (key === undefined) return replacement;
  const copy = structuredClone(value) as Record<string | number, unknown>;
  copy[key] = replacedAt(copy[key], rest, replacement);
  return copy;
}

function expectAcceptedAgain(value: unknown) {
  for (const validator of allValidators) {
    const result = validator.safeParse(value);
    if (result.success) expect(validator.safeParse(result.data).data).toEqual(result.data);
  }
}

// Each property runs a few hundred values through every validator: well under a second on an idle
// machine, several on a loaded one.
const propertyTimeoutMs = 30_000;

// Optional fields that a record may lack: adding one of these is not adding an unknown key.
const optionalKeys = new Set(["focused", "nickname", "skin", "chats"]);

describe("server record validators", () => {
  it("take any JSON value without throwing, and accept what they yield again", () => {
    fc.assert(fc.property(fc.jsonValue(), expectAcceptedAgain), { numRuns: 500 });
  }, propertyTimeoutMs);

  it("take a received record with any one part replaced without throwing", () => {
    // Every record is drawn as often as any other, and texts come often, since most rules are
    // rules about texts.
    const replacement = fc.oneof(fc.jsonValue(), fc.string({ unit: "grapheme-ascii" }), fc.string());
    const edited = fc
      .constantFrom(...acceptedByRecord)
      .chain((values) => fc.constantFrom(...values))
      .chain((value) => fc.tuple(fc.constant(value), fc.constantFrom(...pathsOf(value)), replacement))
      .map(([value, path, part]) => replacedAt(value, path, part));
    fc.assert(fc.property(edited, expectAcceptedAgain), { numRuns: 1000 });
  }, propertyTimeoutMs);

  it("refuse a record with one unknown key, whatever the key", () => {
    fc.assert(
      fc.property(fc.constantFrom(...acceptedStrictRecords), fc.string(), fc.jsonValue(), (value, key, extra) => {
        fc.pre(!optionalKeys.has(key) && !Object.hasOwn(value as object, key));
        // Built from JSON text, as a received record is, so "__proto__" becomes a key too.
        const text = `{${JSON.stringify(key)}:${JSON.stringify(extra)},${JSON.stringify(value).slice(1)}`;
        const widened: unknown = JSON.parse(text);
        for (const validator of strictValidators) expect(validator.safeParse(widened).success).toBe(false);
      }),
      { numRuns: 500 },
    );
  }, propertyTimeoutMs);
});
