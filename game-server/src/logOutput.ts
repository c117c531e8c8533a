import type { Clock } from "./limits/rateLimiter";

// Hands bytes to where the log goes, and tells how many it took or why it took none.
export type OutputSink = (chunk: Buffer, done: (error: NodeJS.ErrnoException | null, written: number) => void) => void;

export type OutputOptions = {
  sink: OutputSink;
  clock: Clock;
  // Bytes of lines held while the sink is busy; a line past them is dropped and counted.
  heldBytes: number;
  // Bytes handed to the sink at a time.
  chunkBytes: number;
  // The lines dropped are said at most once a window.
  windowMs: number;
  // How long a sink rests before it is tried again, after a failed write and after one it had
  // no room for (EAGAIN).
  failedRestMs: number;
  fullRestMs: number;
};

export const timeStamped = (time: number, text: string) => `${new Date(time).toISOString()} ${text}`;

type Drops = { count: number; since: number; failure: string | undefined };

const newline = 0x0a;

// How long a sink with no room rests, at the process's end, before it is tried again.
const lastRestMs = 10;
const restingPlace = new Int32Array(new SharedArrayBuffer(4));

function linesIn(bytes: Buffer): number {
  let count = 0;
  for (const byte of bytes) if (byte === newline) count += 1;
  return count;
}

// The server's lines on their way out: one chunk at the sink at a time, the lines that come
// meanwhile held up to a bound, and past it dropped and counted. A sink that is slow (a pipe read
// slowly, a terminal), full or failing (a full disk, a reader gone) never holds up the loop, holds
// more memory than the bound or ends the server; the count of the lines dropped is said in a line
// of its own once the sink takes lines again, at most once a window.
export function createLogOutput(options: OutputOptions) {
  const { sink, clock } = options;
  const held: { text: string; bytes: number }[] = [];
  let heldBytes = 0;
  // A chunk at the sink, or a sink resting before it is tried again.
  let busy = false;
  let drops: Drops | undefined;
  let dropsSaidAt = -Infinity;
  let noteTimer: NodeJS.Timeout | undefined;
  // A failed write cut a line short, which the next chunk ends first.
  let lineCut = false;
  const waiters: (() => void)[] = [];

  function drop(count: number, failure?: string): void {
    if (count === 0) return;
    drops ??= { count: 0, since: clock(), failure: undefined };
    drops.count += count;
    drops.failure = failure ?? drops.failure;
  }

  function noteOf({ count, since, failure }: Drops): string {
    const why = failure === undefined ? "its output took them more slowly than they came" : `writing it failed (${failure})`;
    return `${timeStamped(clock(), `${count} lines of the log dropped since ${new Date(since).toISOString()}: ${why}`)}\n`;
  }

  function dropsDue(): Drops | undefined {
    if (drops === undefined) return undefined;
    const wait = dropsSaidAt + options.windowMs - clock();
    if (wait <= 0) return drops;
    noteTimer ??= setTimeout(() => {
      noteTimer = undefined;
      pump();
    }, wait);
    return undefined;
  }

  function pump(): void {
    if (busy) return;
    const said = dropsDue();
    if (said === undefined && held.length === 0 && !lineCut) {
      if (drops === undefined) for (const waiter of waiters.splice(0)) waiter();
      return;
    }
    let text = lineCut ? "\n" : "";
    if (said !== undefined) {
      text += noteOf(said);
      drops = undefined;
      dropsSaidAt = clock();
    }
    const noteEnd = Buffer.byteLength(text);
    let taken = 0;
    let lines = 0;
    for (const line of held) {
      if (lines > 0 && taken + line.bytes > options.chunkBytes) break;
      taken += line.bytes;
      lines += 1;
    }
    text += held
      .splice(0, lines)
      .map((line) => line.text)
      .join("");
    heldBytes -= taken;
    busy = true;
    send(Buffer.from(text), 0, noteEnd, said);
  }

  function send(chunk: Buffer, sent: number, noteEnd: number, said: Drops | undefined): void {
    sink(chunk.subarray(sent), (error, written) => {
      const full = error?.code === "EAGAIN" || (error === null && written === 0);
      if (full) setTimeout(() => send(chunk, sent, noteEnd, said), options.fullRestMs);
      else if (error === null && sent + written < chunk.length) send(chunk, sent + written, noteEnd, said);
      else if (error === null) {
        lineCut = false;
        busy = false;
        pump();
      } else {
        failed(chunk, sent, noteEnd, said, error.code ?? error.message);
        setTimeout(() => {
          busy = false;
          pump();
        }, options.failedRestMs);
      }
    });
  }

  // A line the sink did not take to its end is dropped; one it took but for its line end is ended
  // by the next chunk. A note of drops it did not take is said with the next.
  function failed(chunk: Buffer, sent: number, noteEnd: number, said: Drops | undefined, failure: string): void {
    if (said !== undefined && sent < noteEnd - 1) {
      drops = drops === undefined ? said : { count: said.count + drops.count, since: said.since, failure: drops.failure ?? said.failure };
      dropsSaidAt = -Infinity;
    }
    drop(linesIn(chunk.subarray(Math.max(sent + 1, noteEnd))), failure);
    if (sent > 0) lineCut = chunk[sent - 1] !== newline;
  }

  return {
    // One line, without its line end.
    write(line: string): void {
      const text = `${line}\n`;
      const bytes = Buffer.byteLength(text);
      if (heldBytes + bytes > options.heldBytes) {
        drop(1);
        return;
      }
      held.push({ text, bytes });
      heldBytes += bytes;
      pump();
    },
    // Once every line held has gone out, and the count of lines dropped, or the time is up: a
    // stopping server waits for its last lines, but not on a sink that takes none.
    drained(timeoutMs: number): Promise<void> {
      dropsSaidAt = -Infinity;
      pump();
      if (!busy && held.length === 0 && drops === undefined) return Promise.resolve();
      return new Promise((resolve) => {
        const timer = setTimeout(resolve, timeoutMs);
        waiters.push(() => {
          clearTimeout(timer);
          resolve();
        });
      });
    },
    // As the process ends, on an error say, what is held goes out at once through `writeNow`, which
    // tells how many bytes it took: the last lines are those an operator needs most. A sink with no
    // room (EAGAIN) is tried again for `timeoutMs` at the most, one that fails not at all. A chunk
    // at the sink may be lost, or cut short.
    flushNow(writeNow: (chunk: Buffer) => number, timeoutMs: number): void {
      let text = drops === undefined ? "" : noteOf(drops);
      drops = undefined;
      text += held
        .splice(0)
        .map((line) => line.text)
        .join("");
      heldBytes = 0;
      const chunk = Buffer.from(text);
      let sent = 0;
      for (let rests = 0; sent < chunk.length; ) {
        let written = 0;
        try {
          written = writeNow(chunk.subarray(sent));
        } catch (error) {
          if ((error as NodeJS.ErrnoException).code !== "EAGAIN") return;
        }
        sent += written;
        if (written > 0) continue;
        rests += 1;
        if (rests * lastRestMs > timeoutMs) return;
        Atomics.wait(restingPlace, 0, 0, lastRestMs);
      }
    },
  };
}

export type LogOutput = ReturnType<typeof createLogOutput>;
