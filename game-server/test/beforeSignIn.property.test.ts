import fc from "fast-check";
import { PassThrough } from "node:stream";
import { describe, expect, it } from "vitest";
import { createSignInWatch } from "../src/realtime/beforeSignIn";
import { clientFrame } from "./support/webSocketFrames";

const textOpcode = 0x1;

// Frames a client may send before it has signed in: data and control frames, final or not.
const frames = fc.array(
  fc.record({
    opcode: fc.constantFrom(0x0, 0x1, 0x2, 0x8, 0x9, 0xa),
    final: fc.boolean(),
    length: fc.oneof(fc.integer({ min: 0, max: 125 }), fc.integer({ min: 126, max: 400 })),
  }),
  { maxLength: 8 },
);

describe("what a connection may send before it has signed in", () => {
  it("is one final text message and control frames, however the bytes are cut into chunks", () => {
    fc.assert(
      fc.property(frames, fc.array(fc.nat(), { maxLength: 12 }), (sent, cuts) => {
        const bytes = Buffer.concat(
          sent.map(({ opcode, final, length }) => {
            const frame = clientFrame("a".repeat(length), opcode);
            if (!final) frame[0] = (frame[0] ?? 0) & 0x7f;
            return frame;
          }),
        );
        const socket = new PassThrough();
        const reasons: string[] = [];
        const watch = createSignInWatch({ signInTimeoutMs: 60_000, cut: (_, why) => reasons.push(why) });
        watch.upgraded(socket);

        const points = [...new Set(cuts.map((cut) => cut % (bytes.length + 1)))].sort((a, b) => a - b);
        let from = 0;
        for (const point of [...points, bytes.length]) {
          socket.emit("data", bytes.subarray(from, point));
          from = point;
        }
        watch.signedIn(socket);

        const messages = sent.filter(({ opcode }) => opcode < 0x8);
        const allowed = messages.length === 0 || (messages.length === 1 && messages[0]?.opcode === textOpcode && messages[0].final);
        expect(reasons).toEqual(allowed ? [] : ["for what they sent before signing in"]);
      }),
      { numRuns: 300 },
    );
  });
});
