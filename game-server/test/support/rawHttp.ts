import { connect as connectTcp } from "node:net";
import { closeAfterTest, waitFor, type Served } from "./harness";

// A request whose head has all come, so that it is being answered, and whose body has not: while
// the server's clock has not passed the grace for its body, it holds its place as one being
// answered does. The server says "100 Continue" once it has read the head.
export const halfSentBody =
  'POST /v1/devices HTTP/1.1\r\nHost: server\r\nContent-Type: application/json\r\nContent-Length: 30\r\nExpect: 100-continue\r\n\r\n{"nickname":';

// A connection sending halfSentBody, once the server is answering its request.
export async function beingAnswered(server: Served, localAddress = "127.0.0.1") {
  const connection = rawConnection(server, halfSentBody, localAddress);
  await waitFor(() => (connection.statuses().includes(100) ? true : undefined));
  return connection;
}

// A TCP connection to the server that sends `text` as given and keeps what comes back.
export function rawConnection(server: Served, text: string, localAddress = "127.0.0.1") {
  const { hostname, port } = new URL(server.origin);
  const socket = connectTcp({ port: Number(port), host: hostname, localAddress });
  socket.on("error", () => undefined);
  closeAfterTest({ close: () => socket.destroy() });
  let answer = "";
  socket.setEncoding("latin1");
  socket.on("data", (chunk: string) => (answer += chunk));
  const ended = new Promise<void>((resolve) => socket.once("close", () => resolve()));
  const connected = new Promise<void>((resolve) => socket.once("connect", () => resolve()));
  if (text !== "") socket.write(text);
  return {
    connected,
    ended,
    send: (more: string) => socket.write(more),
    answer: () => answer,
    statuses: () => [...answer.matchAll(/HTTP\/1\.1 (\d{3}) /g)].map((match) => Number(match[1])),
    close: () => socket.destroy(),
  };
}
