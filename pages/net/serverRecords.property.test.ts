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
const acceptedRecords: unknown[] = readdirSync(fixtureDirectory).flatMap((file) => {
  const fixture = JSON.parse(readFileSync(new URL(file, fixtureDirectory), "utf8")) as {
    record: string;
    accepted: { value: unknown }[];
  };
  return fixture.record === "ConnectionAuth" ? [] : fixture.accepted.map(({ value }) => value);
});

// Optional fields that a record may lack: adding one of these is not adding an unknown key.
const optionalKeys = new Set(["focused", "nickname", "skin", "chats"]);

describe("server record validators", () => {
  it("take any JSON value without throwing, and accept what they yield again", () => {
    fc.assert(
      fc.property(fc.jsonValue(), (value) => {
        for (const validator of allValidators) {
          const result = validator.safeParse(value);
          if (result.success) expect(validator.safeParse(result.data).data).toEqual(result.data);
        }
      }),
      { numRuns: 500 },
    );
  });

  it("refuse a record with one unknown key, whatever the key", () => {
    const record = fc.constantFrom(...acceptedRecords).filter((value) => typeof value === "object" && value !== null);
    fc.assert(
      fc.property(record, fc.string(), fc.jsonValue(), (value, key, extra) => {
        fc.pre(!optionalKeys.has(key) && !Object.hasOwn(value as object, key));
        // Built from JSON text, as a received record is, so "__proto__" becomes a key too.
        const text = `{${JSON.stringify(key)}:${JSON.stringify(extra)},${JSON.stringify(value).slice(1)}`;
        const widened: unknown = JSON.parse(text);
        for (const validator of strictValidators) expect(validator.safeParse(widened).success).toBe(false);
      }),
      { numRuns: 500 },
    );
  });
});
