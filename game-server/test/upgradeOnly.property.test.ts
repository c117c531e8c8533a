import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { firstBytesVerdict } from "../src/limits/upgradeOnly";

const headerName = fc.constantFrom("Host", "Sec-WebSocket-Key", "Sec-WebSocket-Version", "Origin", "User-Agent", "Connection");
// An upgrade request as clients write it: its headers in any order, the upgrade header in any
// case and with any blanks around its value.
const upgradeHead = fc
  .record({
    query: fc.stringMatching(/^[A-Za-z0-9=&]{0,40}$/),
    others: fc.array(fc.tuple(headerName, fc.stringMatching(/^[!-~]{0,30}$/)), { maxLength: 6 }),
    upgradeAt: fc.nat(),
    upgradeName: fc.constantFrom("Upgrade", "upgrade", "UPGRADE"),
    upgradeValue: fc.constantFrom("websocket", "WebSocket", " websocket", "websocket "),
  })
  .map(({ query, others, upgradeAt, upgradeName, upgradeValue }) => {
    const lines = others.map(([name, value]) => `${name}: ${value}`);
    lines.splice(upgradeAt % (lines.length + 1), 0, `${upgradeName}:${upgradeValue}`);
    return Buffer.from(`GET /socket.io/?${query} HTTP/1.1\r\n${lines.join("\r\n")}\r\n\r\n`, "latin1");
  });

// Bytes as a client may send them: the start of a realtime request or of another, then pieces of
// genuine heads, their line ends and anything else, so that every verdict comes up.
const anyBytes = fc
  .tuple(
    fc.constantFrom("GET /socket.io/?", "GET /socket", "GET /v1/rooms/me", ""),
    fc.array(
      fc.oneof(
        upgradeHead,
        fc.constantFrom("\r\n", "\r\n\r\n", "\r\nUpgrade: websocket\r\n").map((text) => Buffer.from(text, "latin1")),
        fc.uint8Array({ maxLength: 100 }).map((bytes) => Buffer.from(bytes)),
        // A long header value: a head past any client's size.
        fc.integer({ min: 0, max: 2500 }).map((length) => Buffer.alloc(length, "a")),
      ),
      { maxLength: 5 },
    ),
  )
  .map(([start, pieces]) => Buffer.concat([Buffer.from(start, "latin1"), ...pieces]));

describe("the first bytes of a connection from an address shut out", () => {
  // The connection is judged on what has come so far, and no more is read once it is: a verdict
  // must be the one that any bytes coming after would have left standing.
  it("are judged for good once judged other or an upgrade, whatever comes after", () => {
    fc.assert(
      fc.property(anyBytes, fc.nat(), (bytes, at) => {
        const cut = at % (bytes.length + 1);
        const first = firstBytesVerdict(bytes.subarray(0, cut));
        const whole = firstBytesVerdict(bytes);
        if (first === "other") expect(whole).toBe("other");
        if (first === "upgrade") expect(whole).toBe(cut === bytes.length ? "upgrade" : "other");
      }),
      { numRuns: 5000 },
    );
  });

  it("are an upgrade once all of its head has come, however it was split, and not before", () => {
    fc.assert(
      fc.property(upgradeHead, fc.array(fc.nat(), { maxLength: 8 }), (head, cuts) => {
        const ends = [...new Set(cuts.map((cut) => cut % head.length))].filter((end) => end > 0).sort((a, b) => a - b);
        for (const end of ends) expect(firstBytesVerdict(head.subarray(0, end))).toBe("more");
        expect(firstBytesVerdict(head)).toBe("upgrade");
      }),
    );
  });

  it("are something else when anything follows the upgrade's head, or when they start otherwise", () => {
    fc.assert(
      fc.property(upgradeHead, fc.uint8Array({ minLength: 1, maxLength: 100 }), fc.nat(), (head, more, at) => {
        expect(firstBytesVerdict(Buffer.concat([head, more]))).toBe("other");
        const changed = Buffer.from(head);
        const index = at % "GET /socket.io/".length;
        changed[index] = (changed[index] ?? 0) ^ 0x20;
        expect(firstBytesVerdict(changed.subarray(0, index + 1))).toBe("other");
      }),
    );
  });

  it("are something else without the upgrade header", () => {
    expect(firstBytesVerdict(Buffer.from("GET /socket.io/?EIO=4 HTTP/1.1\r\nHost: a\r\n\r\n"))).toBe("other");
  });
});
