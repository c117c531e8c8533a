import { describe, expect, it } from "vitest";
import { testServer } from "./support/harness";
import { rawConnection } from "./support/rawHttp";

const handshake = "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n";
const upgrade = (target: string, headers = handshake) =>
  `GET ${target} HTTP/1.1\r\nHost: server\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n${headers}\r\n`;
const realtime = "/socket.io/?EIO=4&transport=websocket";

describe("a malformed upgrade", () => {
  it.each([
    { label: "a head Node cannot read", text: upgrade(realtime, `${handshake}a header with no colon\r\n`), counted: "requests unreadable" },
    { label: "another path", text: upgrade("/elsewhere"), counted: "upgrades for other paths" },
    { label: "a transport other than WebSocket", text: upgrade("/socket.io/?EIO=4&transport=polling"), counted: "upgrades malformed" },
    { label: "a session id", text: upgrade(`${realtime}&sid=nobody`), counted: "upgrades refused for naming a session" },
    { label: "a WebSocket key that is none", text: upgrade(realtime, "Sec-WebSocket-Key: short\r\nSec-WebSocket-Version: 13\r\n"), counted: "upgrades malformed" },
    { label: "a WebSocket version it does not speak", text: upgrade(realtime, "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 7\r\n"), counted: "upgrades malformed" },
  ])("with $label is closed and counted in the summary of refusals", async ({ text, counted }) => {
    const lines: string[] = [];
    const server = await testServer({ log: (line) => lines.push(line) });

    const connections = [0, 1].map(() => rawConnection(server, text));
    await Promise.all(connections.map((connection) => connection.ended));
    await server.close();

    expect(connections.flatMap((connection) => connection.statuses())).not.toContain(101);
    expect(lines.filter((line) => line.startsWith("from 127.0.0.1 "))).toEqual([expect.stringContaining(`: 2 ${counted}`)]);
  });
});
