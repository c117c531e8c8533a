import { readFileSync } from "node:fs";
import type { Socket } from "node:net";

const established = "01";

// "0100007F:1F90" in /proc/net/tcp is 127.0.0.1:8080: the address's bytes in the host's order.
function endpointOf(hex: string): string {
  const [address = "", port = ""] = hex.split(":");
  const value = Number.parseInt(address, 16);
  return `${value & 0xff}.${(value >>> 8) & 0xff}.${(value >>> 16) & 0xff}.${value >>> 24}:${Number.parseInt(port, 16)}`;
}

// How many of these client sockets the kernel still holds as established. A client that has
// stopped reading never learns from its socket that the server closed the connection; the kernel
// knows.
export function countEstablished(sockets: readonly Socket[]): number {
  const open = new Set<string>();
  for (const line of readFileSync("/proc/net/tcp", "utf8").split("\n").slice(1)) {
    const [, local, , state] = line.trim().split(/\s+/);
    if (local !== undefined && state === established) open.add(endpointOf(local));
  }
  return sockets.filter((socket) => !socket.destroyed && open.has(`${socket.localAddress}:${socket.localPort}`)).length;
}

// Cuts every one of these client sockets at once: how many the server still held just before.
export function cutEvery(sockets: Iterable<Socket>): number {
  const all = [...sockets];
  const held = countEstablished(all);
  for (const socket of all) socket.destroy();
  return held;
}
