import { EventEmitter } from "node:events";
import type { ServerResponse } from "node:http";
import type { Socket } from "node:net";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createUntakenAnswers, mostAnswersKept } from "../src/limits/untakenAnswers";

// As much of a connection and an answer as the count uses: their closes, and whether the answer
// has all gone to the kernel.
const fakeSocket = () => Object.assign(new EventEmitter(), { destroyed: false }) as unknown as Socket;
const fakeResponse = () => Object.assign(new EventEmitter(), { writableFinished: false }) as unknown as ServerResponse;

describe("the answers a plain connection keeps for its client", () => {
  const writeStallMs = 4000;
  let now = 0;
  let stalled: Socket[] = [];
  const answers = () => createUntakenAnswers({ writeStallMs, clock: () => now, stalled: (socket) => stalled.push(socket) });

  beforeEach(() => {
    vi.useFakeTimers();
    now = 0;
    stalled = [];
  });
  afterEach(() => vi.useRealTimers());

  const passStall = (milliseconds: number) => {
    now += milliseconds;
    vi.advanceTimersByTime(writeStallMs / 4);
  };

  it.each([
    { label: "handed on and never taken cut it once it has stalled as long as a realtime connection may", taken: false, cut: true },
    { label: "taken by its client leave it be", taken: true, cut: false },
  ])("$label", ({ taken, cut }) => {
    const untaken = answers();
    const socket = fakeSocket();
    const response = fakeResponse();
    untaken.asked(socket, response)?.();

    passStall(writeStallMs - 1);
    expect(stalled).toEqual([]);
    if (taken) response.emit("close");
    passStall(1);

    expect(stalled).toEqual(cut ? [socket] : []);
    untaken.stop();
  });

  it("do not stall while the answer is still being worked out, however long its body takes", () => {
    const untaken = answers();
    const socket = fakeSocket();
    const handedOn = untaken.asked(socket, fakeResponse());

    passStall(3 * writeStallMs);
    handedOn?.();
    passStall(writeStallMs - 1);

    expect(stalled).toEqual([]);
    untaken.stop();
  });

  it("are counted to the bound, each from its request until its client has taken it, and none past it", () => {
    const untaken = answers();
    const socket = fakeSocket();
    const responses = Array.from({ length: mostAnswersKept }, fakeResponse);
    for (const response of responses) untaken.asked(socket, response)?.();

    expect(untaken.asked(socket, fakeResponse())).toBeUndefined();
    responses[0]?.emit("close");
    expect(untaken.asked(socket, fakeResponse())).toBeTypeOf("function");
    expect(untaken.asked(socket, fakeResponse())).toBeUndefined();
    expect(untaken.asked(fakeSocket(), fakeResponse())).toBeTypeOf("function");
    untaken.stop();
  });
});
