import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { isUuid } from "../../pages/game";
import { parseDevices } from "../src/devices/deviceFile";
import { olderDevicesFile } from "./support/olderDevicesFile";

const digestHex = fc.uint8Array({ minLength: 32, maxLength: 32 }).map((bytes) => Buffer.from(bytes).toString("hex"));

const loneSurrogate = fc.integer({ min: 0xd800, max: 0xdfff }).map((unit) => String.fromCharCode(unit));

function mostly<T>(valid: fc.Arbitrary<T>, other: fc.Arbitrary<unknown>) {
  return fc.oneof({ arbitrary: valid, weight: 9 }, { arbitrary: other, weight: 1 });
}

// Files near a written one as well as any text, so the checks past the shape run too. A few
// fixed ids make the same device appear twice.
const fields = {
  id: mostly(fc.oneof(fc.uuid(), fc.constantFrom("0b6f3c52-8a0e-4d61-9a57-0c5f8f0c1e2a", "7d1e4f10-2b3c-4d5e-8f60-718293a4b5c6")), fc.string()),
  nickname: mostly(fc.string({ minLength: 1, maxLength: 24 }), fc.oneof(fc.string({ maxLength: 40 }), fc.jsonValue())),
  secretSha256: mostly(digestHex, fc.oneof(fc.string(), fc.jsonValue())),
};
const entry = fc.oneof(
  { arbitrary: fc.record(fields), weight: 9 },
  { arbitrary: fc.record({ ...fields, extra: fc.jsonValue() }, { requiredKeys: [] }), weight: 1 },
);
const nearFile = fc
  .record({ version: mostly(fc.constant(1), fc.jsonValue()), devices: mostly(fc.array(entry, { maxLength: 4 }), fc.jsonValue()) })
  .map((value) => JSON.stringify(value));
const anyText = fc.oneof({ arbitrary: nearFile, weight: 3 }, fc.json(), fc.string(), fc.string({ unit: "binary" }));

describe("reading any devices file", () => {
  it("yields well-formed devices or refuses in one line", () => {
    fc.assert(
      fc.property(anyText, (text) => {
        let devices;
        try {
          devices = parseDevices(text);
        } catch (error) {
          expect(error).toBeInstanceOf(Error);
          expect((error as Error).message).not.toMatch(/\n/);
          return;
        }
        expect(new Set(devices.map((device) => device.id)).size).toBe(devices.length);
        for (const device of devices) {
          expect(isUuid(device.id)).toBe(true);
          expect(device.secretDigest).toHaveLength(32);
        }
        // What an earlier server would have written of them reads again as the same devices.
        expect(parseDevices(olderDevicesFile(devices))).toEqual(devices);
      }),
      { numRuns: 2000 },
    );
  });

  it("reads back every list of devices an earlier server wrote", () => {
    const device = fc.record({
      id: fc.uuid(),
      // Any code point, and halves of a surrogate pair alone, as a request's JSON may carry them.
      nickname: fc
        .string({ unit: fc.oneof(fc.string({ unit: "binary", minLength: 1, maxLength: 1 }), loneSurrogate), minLength: 1, maxLength: 24 })
        .filter((text) => text.trim() === text && text !== "" && text.length <= 24),
      secretDigest: fc.uint8Array({ minLength: 32, maxLength: 32 }).map((bytes) => Buffer.from(bytes)),
    });
    fc.assert(
      fc.property(fc.uniqueArray(device, { selector: (entry) => entry.id }), (devices) => {
        expect(parseDevices(olderDevicesFile(devices))).toEqual(devices);
      }),
    );
  });
});
