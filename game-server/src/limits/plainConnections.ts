import type { Socket } from "node:net";
import { clientAddress } from "./clientAddress";
import { createHeldPlaces } from "./heldPlaces";
import { createOpenConnections, type Admission } from "./openConnections";
import type { Clock } from "./rateLimiter";
import { spreadEnds } from "./spreadEnds";
import type { Jobs } from "./spreadWork";

// An honest request's body comes with its head: the pages send a record of under 1 KiB in one
// write, which even a link of a few KiB a second brings within this. One still coming after it
// comes at the pace of a client that means to hold the connection: its place may be taken, and
// until then it is read on, and cut at the request's deadline.
export const bodyGraceMs = 1000;

type PlainOptions = {
  clock?: Clock;
  // Where the ends of the connections are handed, to be spread over turns of the loop.
  ends?: Jobs;
};

// The plain HTTP connections of each client address and of all of them together. Past either
// limit a newcomer takes the place of the connection that has held its own the longest for nothing:
// one whose request head has not all come, one kept alive and idle or with answers handed on that
// its client has not taken, an upgrade still to show who it is, or a request whose body has not all
// come within the grace of its head. A request whose answer is being worked out is never ended for
// a newcomer, nor is one whose body is on time. Those can keep newcomers out, but each costs its
// address a REST request and keeps its place only while the server works on it, or for the grace
// of its body: to hold every place, clients must spend the REST budgets of their addresses as fast
// as the answers are worked out or the grace runs out.
export function createPlainConnections(perAddress: number, total: number, { clock = Date.now, ends }: PlainOptions = {}) {
  const open = createOpenConnections(perAddress, total);
  // Those that may be ended for a newcomer, since they came or their last answer went.
  const waiting = createHeldPlaces();
  // Requests whose body may not all have come, since their head came, each with what tells it.
  const bodies = createHeldPlaces();
  const bodyCame = new WeakMap<Socket, () => boolean>();
  // Requests of a connection whose answers are being worked out: pipelined ones overlap.
  const answering = new WeakMap<Socket, number>();

  function wait(socket: Socket, address: string): void {
    waiting.add(socket, address, clock());
  }

  function release(socket: Socket): void {
    waiting.remove(socket);
    bodies.remove(socket);
    open.letGo(socket);
  }

  // The request whose body has been coming the longest, of every address or of one. A body that
  // has come, or a request answered before it did, is forgotten only here or with its connection.
  function slowestBody(address: string | undefined) {
    for (;;) {
      const oldest = bodies.oldest(address);
      if (oldest === undefined || bodyCame.get(oldest[0])?.() !== true) return oldest;
      bodies.remove(oldest[0]);
    }
  }

  function oldestUnanswered(admission: Admission, address: string): Socket | undefined {
    const of = admission === "server full" ? undefined : address;
    const idle = waiting.oldest(of);
    const slow = slowestBody(of);
    const slowSince = slow === undefined ? Infinity : slow[1].since + bodyGraceMs;
    if (slowSince > clock()) return idle?.[0];
    return idle !== undefined && idle[1].since <= slowSince ? idle[0] : slow?.[0];
  }

  return {
    admit(socket: Socket): Admission {
      const address = clientAddress(socket);
      let admission = open.admit(socket);
      // Both limits may be full: a newcomer may take two places, never more.
      for (let ended = 0; admission !== "admitted" && !socket.destroyed && ended < 2; ended += 1) {
        const oldest = oldestUnanswered(admission, address);
        if (oldest === undefined) break;
        release(oldest);
        oldest.destroy();
        admission = open.admit(socket);
      }
      if (admission !== "admitted") return admission;
      wait(socket, address);
      // Its place is free as it closes, before its ends reach their listeners.
      if (ends === undefined) socket.once("close", () => release(socket));
      else spreadEnds(socket, ends, () => release(socket));
      return admission;
    },
    // `bodyIn` tells whether the request's body, if it has one, has all come.
    requestStarted(socket: Socket, bodyIn: () => boolean = () => true): void {
      answering.set(socket, (answering.get(socket) ?? 0) + 1);
      waiting.remove(socket);
      if (bodyIn() || !open.counts(socket)) return;
      bodies.add(socket, clientAddress(socket), clock());
      bodyCame.set(socket, bodyIn);
    },
    // Its answer worked out and handed on, the connection waits for its client, as an idle one does.
    requestEnded(socket: Socket): void {
      const left = (answering.get(socket) ?? 1) - 1;
      answering.set(socket, left);
      if (left === 0 && open.counts(socket) && !socket.destroyed) wait(socket, clientAddress(socket));
    },
    // Handed on as an upgraded connection, it is counted no more.
    letGo: release,
  };
}
