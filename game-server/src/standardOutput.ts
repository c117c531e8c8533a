import { constants, fstatSync, openSync, write, writeSync } from "node:fs";
import { Socket } from "node:net";
import { isatty } from "node:tty";
import { createLogOutput, type LogOutput, type OutputSink } from "./logOutput";

// How long the lines held may take to go out as the process ends.
const lastLinesMs = 1000;

// Where the lines go, and whether they may be written at once as the process ends: a descriptor
// that blocks could hold its end for good.
type Destination = { sink: OutputSink; descriptor: number; blocks: boolean };

// A write to a pipe or a socket goes through the loop's own non-blocking writes: one left at the
// kernel blocks nothing, and its error comes to its callback.
function socketSink(socket: Socket): OutputSink {
  socket.on("error", () => undefined);
  socket.unref();
  return (chunk, done) => {
    socket.write(chunk, (error) => done(error ?? null, error ? 0 : chunk.length));
  };
}

// Anything else (a file, a terminal, a device) is written from Node's thread pool. A write that
// blocks there would hold the process at its exit, which waits for those threads: a terminal is
// opened anew without blocking, so that one not read says EAGAIN instead.
function descriptorSink(descriptor: number): OutputSink {
  return (chunk, done) => {
    write(descriptor, chunk, 0, chunk.length, null, (error, written) => done(error, written));
  };
}

// Where the terminal cannot be opened anew, its own descriptor serves, blocking.
function terminalWithoutBlocking(): number {
  try {
    return openSync("/proc/self/fd/1", constants.O_WRONLY | constants.O_NONBLOCK | constants.O_NOCTTY);
  } catch {
    return 1;
  }
}

// A pipe or a socket is made non-blocking by the loop; a file's writes never block for long.
function standardOutputDestination(): Destination {
  const kind = fstatSync(1);
  if (kind.isFIFO() || kind.isSocket()) {
    return { sink: socketSink(new Socket({ fd: 1, readable: false, writable: true })), descriptor: 1, blocks: false };
  }
  const descriptor = isatty(1) ? terminalWithoutBlocking() : 1;
  return { sink: descriptorSink(descriptor), descriptor, blocks: isatty(1) && descriptor === 1 };
}

let output: LogOutput | undefined;

// The process's standard output, where the log and the trace marks go, made when first written.
// It holds 256 KiB of lines, seconds of the most the server logs; a terminal or a pipe that
// takes them more slowly than that loses lines, never the server its pace. Those it holds as the
// process ends, however it ends, are written then.
export function standardOutput(): LogOutput {
  if (output !== undefined) return output;
  const { sink, descriptor, blocks } = standardOutputDestination();
  const made = createLogOutput({
    sink,
    clock: Date.now,
    heldBytes: 256 * 1024,
    chunkBytes: 64 * 1024,
    windowMs: 10_000,
    failedRestMs: 1000,
    fullRestMs: 20,
  });
  if (!blocks) process.once("exit", () => made.flushNow((chunk) => writeSync(descriptor, chunk), lastLinesMs));
  output = made;
  return output;
}
