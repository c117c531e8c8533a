import type { ServerResponse } from "node:http";
import type { Socket } from "node:net";
import type { Clock } from "./rateLimiter";

// Requests a plain connection may have asked and not been answered. The pages (through WebKit) and
// the bots (through Node's fetch) ask one at a time on a connection; Node parses every request in a
// chunk it has read, up to 64 KiB of them, and pauses its reading only once 16 KiB of answers wait,
// so a client that pipelines would otherwise have every request of its chunks worked out and kept,
// with its answer, until its client took them.
export const mostAnswersKept = 16;

type Untaken = { kept: number; handedOn: number; since: number };

type UntakenOptions = {
  writeStallMs: number;
  clock: Clock;
  // Told of a connection whose client has not taken an answer for the stall's length.
  stalled: (socket: Socket) => void;
};

// The answers each plain connection keeps for its client, from the request until the client has
// taken them, and since when it has taken none of those handed on. An answer the kernel cannot hand
// on never finishes: its connection is cut once it has stalled as long as a realtime connection
// may, whatever its client does meanwhile.
export function createUntakenAnswers({ writeStallMs, clock, stalled }: UntakenOptions) {
  const open = new Map<Socket, Untaken>();
  let sweep: NodeJS.Timeout | undefined;

  function forget(socket: Socket): void {
    open.delete(socket);
    if (open.size === 0) stopSweep();
  }

  function stopSweep(): void {
    clearInterval(sweep);
    sweep = undefined;
  }

  function startSweep(): void {
    if (sweep !== undefined) return;
    sweep = setInterval(() => {
      const now = clock();
      for (const [socket, untaken] of open) {
        if (untaken.handedOn > 0 && now - untaken.since >= writeStallMs) {
          forget(socket);
          stalled(socket);
        }
      }
    }, writeStallMs / 4);
  }

  return {
    // Counts the request's answer until its client has taken it. What it returns is told once the
    // answer is worked out and handed to Node; nothing is returned, and nothing counted, for a
    // request past the answers its connection may keep.
    asked(socket: Socket, response: ServerResponse): (() => void) | undefined {
      let untaken = open.get(socket);
      if (untaken === undefined) {
        untaken = { kept: 0, handedOn: 0, since: clock() };
        open.set(socket, untaken);
        socket.once("close", () => forget(socket));
      }
      if (untaken.kept === mostAnswersKept) return undefined;
      const own = untaken;
      own.kept += 1;
      let handedOn = false;
      response.once("close", () => {
        own.kept -= 1;
        if (handedOn) own.handedOn -= 1;
        // Taking an answer is what a reading client does: the stall starts over.
        own.since = clock();
      });
      return () => {
        if (handedOn || response.writableFinished || socket.destroyed) return;
        handedOn = true;
        if (own.handedOn === 0) own.since = clock();
        own.handedOn += 1;
        startSweep();
      };
    },
    stop: stopSweep,
  };
}
