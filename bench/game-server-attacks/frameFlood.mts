import type { AttackRole } from "./attackRole.mts";
import { seatsOf } from "./fleetSeats.mts";
import { clientsPerAddress } from "./loopbackAddresses.mts";
import type { RawRealtime } from "./rawRealtime.mts";
import { openFleet } from "./realtimeFleet.mts";

export type Flood = {
  // One write's bytes and how many messages they hold.
  frames: Buffer;
  messagesPerWrite: number;
  // What each connection sends at the most.
  perSecond: number;
};

const paceMs = 10;
// A connection held back by its socket sends no more than this much of its rate at once when it
// is free again, so a rate inside a budget stays inside it.
const catchUpSeconds = 0.1;

// Connections, `perAddress` to an address, each writing the flood's frames at its rate for
// as long as the attack runs; a connection whose socket is full waits for it to drain. A connection
// cut is opened again and floods again.
export function frameFlood(connections: number, { frames, messagesPerWrite, perSecond }: Flood, perAddress = clientsPerAddress): AttackRole {
  return async ({ origin, part, parts }) => {
    const seats = await seatsOf(origin, connections / perAddress, perAddress, part, parts);
    const fleet = openFleet(origin, seats, () => undefined);
    await fleet.tried;
    const senders = new WeakMap<RawRealtime, { owed: number; blocked: boolean }>();
    const mostOwed = Math.max(messagesPerWrite, perSecond * catchUpSeconds);
    let sent = 0;
    let pacing: NodeJS.Timeout | undefined;

    function send(client: RawRealtime, owedMore: number): void {
      let sender = senders.get(client);
      if (sender === undefined) {
        sender = { owed: 0, blocked: false };
        senders.set(client, sender);
      }
      sender.owed = Math.min(mostOwed, sender.owed + owedMore);
      while (!sender.blocked && sender.owed >= messagesPerWrite) {
        sender.owed -= messagesPerWrite;
        sent += messagesPerWrite;
        if (client.socket.write(frames)) continue;
        const blocked = sender;
        blocked.blocked = true;
        client.socket.once("drain", () => (blocked.blocked = false));
      }
    }

    return {
      prepared: [],
      start() {
        let lastAt = performance.now();
        pacing = setInterval(() => {
          const now = performance.now();
          const owedMore = ((now - lastAt) / 1000) * perSecond;
          lastAt = now;
          for (const client of fleet.live()) send(client, owedMore);
        }, paceMs);
      },
      async stop() {
        clearInterval(pacing);
        return { connections: seats.length, sent, ...fleet.stop() };
      },
    };
  };
}
