import { spawn } from "node:child_process";
import { once } from "node:events";
import { createInterface } from "node:readline";
import { closeAfterTest, waitFor, type Served } from "./harness";
import { watchServerSockets } from "./serverSockets";

// Connections that ask the smallest receive window and segment size the kernel allows and never
// read, so that the kernel soon can hand the server's answers on no more. They say their ports,
// then each line "index count" pipelines that many requests on one of them. Node cannot ask a
// receive window for its own sockets, so the client is a child python3.
const client = `
import socket, sys
port, count, address, request = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4].encode()
sockets = []
for _ in range(count):
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 1)
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_MAXSEG, 536)
    s.bind((address, 0))
    s.connect(("127.0.0.1", port))
    sockets.append(s)
print(" ".join(str(s.getsockname()[1]) for s in sockets), flush=True)
for line in sys.stdin:
    index, requests = map(int, line.split())
    try:
        sockets[index].send(request * requests)
    except OSError:
        pass
`;

const request = "GET /v1/nothing HTTP/1.1\r\nHost: server\r\n\r\n";

// Opens `count` such connections from `address` and asks on each, a few requests at a time and
// fewer than a connection may have asked and not been answered, until the server keeps answers
// the kernel no longer takes. Resolves with their ports and how many of them the server keeps open
// with answers it keeps; a connection the server closes meanwhile is left as it is.
export async function unreadAnswers(server: Served, count: number, address = "127.0.0.1") {
  const sockets = watchServerSockets(Number(new URL(server.origin).port));
  const child = spawn("python3", ["-c", client, new URL(server.origin).port, String(count), address, request], { stdio: ["pipe", "pipe", "inherit"] });
  child.stdin.on("error", () => undefined);
  closeAfterTest({ close: () => child.kill() });
  const [line] = (await once(createInterface({ input: child.stdout }), "line")) as [string];
  const ports = line.split(" ").map(Number);
  const ask = (index: number, requests: number) => child.stdin.write(`${index} ${requests}\n`);
  const handed = (port: number) => sockets.sent(port) - sockets.keptUnsent(port);

  await Promise.all(
    ports.map(async (port, index) => {
      await waitFor(() => sockets.accepted(port) || undefined);
      // Every answer is as long as the first, which the kernel takes.
      ask(index, 1);
      const answerBytes = await waitFor(() => (sockets.closed(port) ? 0 : handed(port) || undefined));
      for (let asked = 1; answerBytes > 0 && !sockets.closed(port) && sockets.keptUnsent(port) === 0; ) {
        ask(index, 4);
        asked += 4;
        await waitFor(() => (sockets.closed(port) || sockets.keptUnsent(port) > 0 || handed(port) === asked * answerBytes ? true : undefined));
      }
      // A few more, behind those kept.
      ask(index, 3);
    }),
  );
  return {
    ports,
    stalled: () => ports.filter((port) => !sockets.closed(port) && sockets.keptUnsent(port) > 0).length,
  };
}
