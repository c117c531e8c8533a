import { spawn } from "node:child_process";
import { once } from "node:events";
import { closeAfterTest, type Served } from "./harness";

// A client that asks the smallest receive window and segment size the kernel allows and never
// reads: on each of its connections it pipelines requests, a few at a time, for as long as the
// server lets it, until the kernel can hand the server's answers on no more. Node cannot ask a
// receive window for its own sockets, so the client is a child python3.
const client = `
import socket, sys, time
port, count, address, request = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4].encode()
sockets = []
for _ in range(count):
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 1)
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_MAXSEG, 536)
    s.bind((address, 0))
    s.connect(("127.0.0.1", port))
    sockets.append(s)
for _ in range(128):
    for s in list(sockets):
        try:
            s.send(request * 8)
        except OSError:
            sockets.remove(s)
    time.sleep(0.005)
print(len(sockets), flush=True)
sys.stdin.read()
`;

// Opens `count` such connections from `address` and resolves, once it has sent all it means to,
// with how many the server has not closed.
export async function unreadAnswers(server: Served, count: number, address: string): Promise<number> {
  const request = "GET /v1/nothing HTTP/1.1\r\nHost: server\r\n\r\n";
  const child = spawn("python3", ["-c", client, new URL(server.origin).port, String(count), address, request], { stdio: ["pipe", "pipe", "inherit"] });
  closeAfterTest({ close: () => child.kill() });
  const [line] = (await once(child.stdout, "data")) as [Buffer];
  return Number(line.toString());
}
