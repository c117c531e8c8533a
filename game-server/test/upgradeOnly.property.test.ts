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

describe("the first bytes of a connection from an address shut out", () => {
  it("are judged whatever they are", () => {
    fc.assert(
      fc.property(fc.uint8Array({ maxLength: 3000 }), (bytes) => {
        expect(["upgrade", "other", "more"]).toContain(firstBytesVerdict(Buffer.from(bytes)));
      }),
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
