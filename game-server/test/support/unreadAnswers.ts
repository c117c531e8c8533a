import { spawn } from "node:child_process";
import { once } from "node:events";
import { createInterface } from "node:readline";
import { closeAfterTest, type Served } from "./harness";

// The client asks the smallest receive window and segment size the kernel allows and never reads,
// so that the kernel soon can hand the server's answers on no more. Node cannot ask a receive
// window for its own sockets, so the client is a child python3.
const unreadSocket = `
import socket, sys, time
def unread_socket(port, address):
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 1)
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_MAXSEG, 536)
    s.bind((address, 0))
    s.connect(("127.0.0.1", port))
    return s
`;

// On each of its connections it pipelines requests, a few at a time, for as long as the server
// lets it.
const pipelining = `${unreadSocket}
port, count, address, request = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4].encode()
sockets = [unread_socket(port, address) for _ in range(count)]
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

// One connection that says its port, then sends as many requests as each line it is given asks.
const paced = `${unreadSocket}
port, address, request = int(sys.argv[1]), sys.argv[2], sys.argv[3].encode()
s = unread_socket(port, address)
print(s.getsockname()[1], flush=True)
for line in sys.stdin:
    s.send(request * int(line))
`;

const request = "GET /v1/nothing HTTP/1.1\r\nHost: server\r\n\r\n";

function client(server: Served, script: string, ...args: string[]) {
  const child = spawn("python3", ["-c", script, new URL(server.origin).port, ...args, request], { stdio: ["pipe", "pipe", "inherit"] });
  closeAfterTest({ close: () => child.kill() });
  return child;
}

// Opens `count` such connections from `address` and resolves, once it has sent all it means to,
// with how many the server has not closed.
export async function unreadAnswers(server: Served, count: number, address: string): Promise<number> {
  const child = client(server, pipelining, String(count), address);
  const [line] = (await once(child.stdout, "data")) as [Buffer];
  return Number(line.toString());
}

// One such connection from `address`, which pipelines requests only when told to.
export async function unreadConnection(server: Served, address = "127.0.0.1") {
  const child = client(server, paced, address);
  const [port] = (await once(createInterface({ input: child.stdout }), "line")) as [string];
  return {
    localPort: Number(port),
    ask: (requests: number) => child.stdin.write(`${requests}\n`),
  };
}
