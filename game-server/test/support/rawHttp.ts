import { connect as connectTcp } from "node:net";
import type { GameServer } from "../../src/server";
import { closeAfterTest } from "./harness";

// A TCP connection to the server that sends `text` as given and keeps what comes back.
export function rawConnection(server: GameServer, text: string, localAddress = "127.0.0.1") {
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
