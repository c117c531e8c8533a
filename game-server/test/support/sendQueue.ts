import { readFileSync } from "node:fs";

// The bytes the kernel holds unsent on the server's side of a TCP connection on this machine
// (Linux), found by the two ports; undefined once the connection is gone.
export function serverSendQueue(serverPort: number, clientPort: number): number | undefined {
  for (const table of ["/proc/net/tcp", "/proc/net/tcp6"]) {
    for (const line of readFileSync(table, "utf8").split("\n").slice(1)) {
      const [, local = "", remote = "", , queues = ""] = line.trim().split(/\s+/);
      if (portOf(local) === serverPort && portOf(remote) === clientPort) return parseInt(queues.split(":")[0] ?? "", 16);
    }
  }
  return undefined;
}

function portOf(address: string): number {
  return parseInt(address.split(":")[1] ?? "", 16);
}
