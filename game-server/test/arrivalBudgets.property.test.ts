import { PassThrough } from "node:stream";
import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { burstSeconds, meterArrivals } from "../src/realtime/arrivalBudgets";
import { clientFrame } from "./support/webSocketFrames";

const ping = clientFrame("", 0x9);
const messagesPerSecond = 100;

describe("the budget of messages of a connection", () => {
  it("lets no more frames through than it allows for the time that passed, however the clock moves between its reads", () => {
    fc.assert(
      fc.property(
        fc.integer({ min: 400, max: 3000 }),
        fc.array(fc.nat(), { maxLength: 200 }),
        fc.array(fc.integer({ min: 0, max: 40 }), { minLength: 1, maxLength: 10 }),
        (pings, cuts, steps) => {
          const flood = Buffer.concat(Array.from({ length: pings }, () => ping));
          let now = 0;
          let reads = 0;
          // A loop under load reads the time at moments that may lie milliseconds apart.
          const clock = () => (now += steps[reads++ % steps.length] ?? 0);
          const socket = new PassThrough();
          let cut = false;
          const neverHeld = { read: () => undefined, takeHeldMs: () => 0 };
          meterArrivals(socket, { messagesPerSecond, bytesPerSecond: 1e9, largestMessage: 4096, clock }, neverHeld, () => (cut = true));

          let accepted = 0;
          const points = [...new Set(cuts.map((point) => point % (flood.length + 1)))].sort((a, b) => a - b);
          let from = 0;
          for (const point of [...points, flood.length]) {
            socket.emit("data", flood.subarray(from, point));
            if (cut) break;
            accepted = point;
            from = point;
          }

          const allowed = burstSeconds * messagesPerSecond + (now / 1000) * messagesPerSecond;
          expect(Math.floor(accepted / ping.length)).toBeLessThanOrEqual(Math.ceil(allowed));
        },
      ),
      { numRuns: 500 },
    );
  });
});
