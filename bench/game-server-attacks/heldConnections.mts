import { spawn } from "node:child_process";
import { createInterface } from "node:readline";
import type { Pace } from "./addressPace.mts";
import { shareOf, type AttackRole } from "./attackRole.mts";
import { attackerAddress } from "./loopbackAddresses.mts";

// The segment size and receive buffer a narrow connection asks for: the smallest segment the
// internet must carry, and a window the kernel rounds up to its least.
const narrowSegment = 536;
const narrowReceiveBuffer = 1024;
// A connection closed sooner was refused as it came rather than cut after it was held.
const heldMs = 1000;
const holderFile = new URL("./heldSockets.py", import.meta.url);

export type HeldConnections = {
  addresses: number;
  // Connections an address holds at once.
  perAddress: number;
  // What each connection writes at once, as soon as it is open, to the server at `host`.
  sends: (host: string) => string;
  // Asks for a small segment and a small receive window before it connects, which Node cannot.
  narrow?: boolean;
  // A budget of its address that each connection spends `cost` of before it opens; none by default.
  paceOf?: () => Pace;
  cost?: number;
  // A place the server closes is opened again this much later; never, if not given.
  reopenMs?: number;
};

// `count` headers of a one-byte value: about `count` × 11 bytes of head, each of them a header
// object to a server that parses it.
export function oneByteHeaders(count: number): string {
  return Array.from({ length: count }, (_, index) => `x${String(index).padStart(4, "0")}: a\r\n`).join("");
}

// Connections from many addresses, each writing what it sends at once and reading nothing back,
// held while the server lets them be: an address holds `perAddress` at a time, inside its budget
// where one is given, and opens a place again when the server closes it, if told to. The sockets
// live in a python3 child of the attacker, which can ask the kernel for a segment size and a
// receive buffer before connecting; it peeks at the first answer's status without taking it.
export function heldConnections({ addresses, perAddress, sends, narrow = false, paceOf, cost = 1, reopenMs }: HeldConnections): AttackRole {
  return async ({ origin, part, parts }) => {
    const { hostname, port } = new URL(origin);
    const { first, count } = shareOf(addresses, part, parts);
    const holder = spawn("python3", [holderFile.pathname], { stdio: ["pipe", "pipe", "inherit"] });
    const settings = {
      host: hostname,
      port: Number(port),
      payload: Buffer.from(sends(`${hostname}:${port}`), "latin1").toString("base64"),
      segment: narrow ? narrowSegment : null,
      receiveBuffer: narrow ? narrowReceiveBuffer : null,
    };
    holder.stdin.write(`${JSON.stringify(settings)}\n`);
    const counts = { opened: 0, failedToConnect: 0, closedByServer: 0, closedAtOnce: 0, upgraded: 0, refused: 0, otherStatus: 0 };
    // Each address's places not taken, and what wakes it when one is freed.
    const places = new Map<string, number>();
    const wake = new Map<string, () => void>();
    let open = 0;
    let peakOpen = 0;
    let stopped = false;
    let heldAtEnd: (count: number) => void = () => undefined;
    const ended = new Promise<number>((resolve) => (heldAtEnd = resolve));

    function placeFreed(address: string): void {
      if (stopped || reopenMs === undefined) return;
      setTimeout(() => {
        places.set(address, (places.get(address) ?? 0) + 1);
        wake.get(address)?.();
      }, reopenMs);
    }

    createInterface({ input: holder.stdout }).on("line", (line) => {
      const [what = "", address = "", value = ""] = line.split(" ");
      if (what === "opened") {
        counts.opened += 1;
        open += 1;
        peakOpen = Math.max(peakOpen, open);
      } else if (what === "status") {
        if (value === "101") counts.upgraded += 1;
        else if (value === "429" || value === "503") counts.refused += 1;
        else counts.otherStatus += 1;
      } else if (what === "closed") {
        open -= 1;
        if (stopped) return;
        counts.closedByServer += 1;
        if (Number(value) < heldMs) counts.closedAtOnce += 1;
        placeFreed(address);
      } else if (what === "failed") {
        counts.failedToConnect += 1;
        placeFreed(address);
      } else if (what === "held") heldAtEnd(Number(address));
    });

    // One address's places, each taken in turn as its budget allows and again as it is freed.
    async function keepPlaces(address: string): Promise<void> {
      places.set(address, perAddress);
      const pace = paceOf?.();
      for (;;) {
        while (!stopped && places.get(address) === 0) await new Promise<void>((resolve) => wake.set(address, resolve));
        for (let spent = 0; !stopped && pace !== undefined && spent < cost; spent += 1) await pace.wait();
        if (stopped) return;
        places.set(address, (places.get(address) ?? 1) - 1);
        holder.stdin.write(`${address}\n`);
      }
    }

    return {
      prepared: [],
      start() {
        for (let index = 0; index < count; index += 1) void keepPlaces(attackerAddress(first + index));
      },
      async stop() {
        stopped = true;
        for (const release of wake.values()) release();
        holder.stdin.write("stop\n");
        return { target: perAddress * count, peakOpen, heldAtEnd: await ended, ...counts };
      },
    };
  };
}
