import { readFileSync } from "node:fs";
import { connect, createServer } from "node:net";
import type { Readable } from "node:stream";

// Where the server's standard output goes: a pipe read as fast as it comes (as a file on a quick
// disk takes it), or at a pace (a slow reader), the same through a terminal, or a disk that has no
// room left.
export type ServerOutput = { to: "pipe" | "terminal"; bytesPerSecond?: number } | { to: "full disk" };

export const readAsItComes: ServerOutput = { to: "pipe" };

export const outputText = (output: ServerOutput) =>
  output.to === "full disk" ? "to a full disk (/dev/full)" : `to a ${output.to} read ${output.bytesPerSecond === undefined ? "as fast as it comes" : `at ${output.bytesPerSecond / 1024} KiB/s`}`;

// A port free now, for a server whose output tells nobody which port it took.
export async function freePort(): Promise<number> {
  const probe = createServer();
  await new Promise<void>((resolve) => probe.listen(0, "127.0.0.1", resolve));
  const { port } = probe.address() as { port: number };
  await new Promise((resolve) => probe.close(resolve));
  return port;
}

// Once the server at `port` takes connections; rejects if it ends first.
export async function listeningAt(port: number, exited: Promise<unknown>): Promise<string> {
  let ended = false;
  void exited.then(() => (ended = true));
  for (;;) {
    if (ended) throw new Error("The server ended before it listened.");
    const taken = await new Promise<boolean>((resolve) => {
      const socket = connect(port, "127.0.0.1");
      socket.once("connect", () => resolve(true)).once("error", () => resolve(false));
      socket.once("close", () => socket.destroy());
      socket.once("connect", () => socket.destroy());
    });
    if (taken) return `http://127.0.0.1:${port}`;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// script(1) makes the terminal and runs the server as its child, which this finds.
export async function childOf(pid: number): Promise<number> {
  for (;;) {
    const child = Number(readFileSync(`/proc/${pid}/task/${pid}/children`, "utf8").trim().split(" ")[0]);
    if (child > 0) return child;
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// Reads `stream` at `bytesPerSecond` at the most, a twentieth of a second's worth at a time; what
// is not read stays in the pipe, and its writer waits for room. Returns the stop.
export function readAtPace(stream: Readable, bytesPerSecond: number, take: (chunk: Buffer) => void): () => void {
  const stepMs = 50;
  let allowance = 0;
  const timer = setInterval(() => {
    allowance = Math.min(allowance + (bytesPerSecond * stepMs) / 1000, bytesPerSecond);
    while (allowance >= 1) {
      const chunk = stream.read(Math.min(Math.floor(allowance), stream.readableLength)) as Buffer | null;
      if (chunk === null) break;
      take(chunk);
      allowance -= chunk.length;
    }
  }, stepMs);
  return () => clearInterval(timer);
}
