import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { createFrameCounter } from "../src/realtime/frameCounter";

// A frame as a client may send it: any opcode, masked or not, its length in whichever of the
// three forms fits (a client may also use a longer form than it needs).
function frame(opcode: number, masked: boolean, length: number, lengthForm: "short" | "16" | "64"): Buffer {
  const maskBit = masked ? 0x80 : 0;
  const form = length > 0xffff ? "64" : length > 125 && lengthForm === "short" ? "16" : lengthForm;
  const header =
    form === "short"
      ? [0x80 | opcode, maskBit | length]
      : form === "16"
        ? [0x80 | opcode, maskBit | 126, length >> 8, length & 0xff]
        : [0x80 | opcode, maskBit | 127, 0, 0, 0, 0, (length >>> 24) & 0xff, (length >> 16) & 0xff, (length >> 8) & 0xff, length & 0xff];
  return Buffer.concat([Buffer.from(header), Buffer.alloc(masked ? 4 : 0, 0x5a), Buffer.alloc(length, 0x81)]);
}

const frames = fc.array(
  fc.record({
    opcode: fc.constantFrom(0x0, 0x1, 0x2, 0x8, 0x9, 0xa),
    masked: fc.boolean(),
    length: fc.oneof(fc.integer({ min: 0, max: 125 }), fc.integer({ min: 126, max: 400 }), fc.integer({ min: 65_536, max: 66_000 })),
    lengthForm: fc.constantFrom("short" as const, "16" as const, "64" as const),
  }),
  { maxLength: 12 },
);

describe("the count of frames as they are read", () => {
  it("counts every frame once, however the bytes are cut into chunks", () => {
    fc.assert(
      fc.property(frames, fc.array(fc.nat(), { maxLength: 20 }), (sent, cuts) => {
        const bytes = Buffer.concat(sent.map(({ opcode, masked, length, lengthForm }) => frame(opcode, masked, length, lengthForm)));
        const points = [...new Set(cuts.map((cut) => cut % (bytes.length + 1)))].sort((a, b) => a - b);
        const counter = createFrameCounter();
        let counted = 0;
        let from = 0;
        for (const point of [...points, bytes.length]) {
          counted += counter.count(bytes.subarray(from, point));
          from = point;
        }
        expect(counted).toBe(sent.length);
      }),
      { numRuns: 300 },
    );
  });

  it("counts a frame, and tells one too large, as soon as its header is in, before its payload", () => {
    const counter = createFrameCounter(4096);
    const whole = frame(0x1, true, 16_000, "16");
    const counts = [whole.subarray(0, 8), whole.subarray(8, 100), whole.subarray(100)].map((chunk) => counter.count(chunk));
    expect([counts, counter.oversized()]).toEqual([[1, 0, 0], true]);
    const roomy = createFrameCounter(16_000);
    expect([roomy.count(whole), roomy.oversized()]).toEqual([1, false]);
  });
});
