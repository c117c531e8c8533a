import { EventEmitter } from "node:events";
import type { Socket } from "node:net";
import { describe, expect, it } from "vitest";
import { createPlainConnections } from "../src/limits/plainConnections";
import { spreadEnds } from "../src/limits/spreadEnds";

// As much of a TCP connection as the limits use: its address, and its close once destroyed.
function fakeSocket(remoteAddress = "203.0.113.7"): Socket {
  const socket = Object.assign(new EventEmitter(), {
    remoteAddress,
    destroyed: false,
    destroy() {
      if (socket.destroyed) return;
      socket.destroyed = true;
      socket.emit("close");
    },
  });
  return socket as unknown as Socket;
}

describe("the ends of plain connections", () => {
  it("reach their listeners as jobs to be spread over turns of the loop, and free their places at once", () => {
    const jobs: (() => void)[] = [];
    const plain = createPlainConnections(2, 10, { clock: () => 0, ends: { add: (job) => jobs.push(job) } });
    const cut = [fakeSocket(), fakeSocket()];
    const heard: string[] = [];
    for (const [index, socket] of cut.entries()) {
      expect(plain.admit(socket)).toBe("admitted");
      // Each one's request is being answered, so no newcomer may end it.
      plain.requestStarted(socket);
      socket.once("end", () => heard.push(`end ${index}`));
      socket.once("close", () => heard.push(`close ${index}`));
    }

    // Their client cuts them all at once.
    for (const socket of cut) {
      socket.emit("end");
      socket.emit("close");
    }
    const newcomers = [fakeSocket(), fakeSocket()];

    expect(heard).toEqual([]);
    expect(newcomers.map((socket) => plain.admit(socket))).toEqual(["admitted", "admitted"]);
    for (const job of jobs.splice(0)) job();
    expect(heard).toEqual(["end 0", "close 0", "end 1", "close 1"]);
  });

  it.each([
    { label: "upgraded and let in", letGo: true },
    { label: "upgraded past the limits, until it signs in", letGo: false },
  ])("of one $label reach their listeners in one job, though the realtime layer spreads them too", ({ letGo }) => {
    const jobs: (() => void)[] = [];
    const work = { add: (job: () => void) => jobs.push(job) };
    const plain = createPlainConnections(2, 10, { clock: () => 0, ends: work });
    const upgraded = fakeSocket();
    let closed = false;
    plain.admit(upgraded);
    upgraded.once("close", () => (closed = true));
    if (letGo) plain.letGo(upgraded);
    spreadEnds(upgraded, work);

    upgraded.destroy();
    expect(jobs).toHaveLength(1);
    for (const job of jobs.splice(0)) job();

    expect(closed).toBe(true);
    expect(jobs).toEqual([]);
  });
});
