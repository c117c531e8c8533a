import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { testServer } from "./support/harness";
import { rawConnection } from "./support/rawHttp";

// Header names and values as a client of any kind may send them, tiny ones by the hundred among
// them; the request line and Host make the rest of the head.
const header = fc.record({
  name: fc.stringMatching(/^[a-z][a-z0-9-]{0,30}$/),
  value: fc.oneof(fc.stringMatching(/^[ -~]{0,40}$/), fc.stringMatching(/^a{0,6000}$/)),
});

describe("any request head", () => {
  it("is answered when within 16 KiB and 64 headers, and refused with 431 past either", async () => {
    const server = await testServer({ restRequestsPerMinute: 100_000 });
    await fc.assert(
      fc.asyncProperty(fc.array(header, { maxLength: 200 }), async (headers) => {
        const head = `GET /v1/nothing HTTP/1.1\r\nHost: server\r\n${headers.map(({ name, value }) => `${name}: ${value}\r\n`).join("")}Connection: close\r\n\r\n`;
        const connection = rawConnection(server, head);
        await connection.ended;
        const within = Buffer.byteLength(head) <= 16 * 1024 && headers.length + 2 <= 64;
        expect(connection.statuses()).toEqual([within ? 404 : 431]);
      }),
      { numRuns: 60 },
    );
  });
});
