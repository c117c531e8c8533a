import { randomUUID } from "node:crypto";
import { shareOf, type AttackRole } from "./attackRole.mts";
import { cutAll, openClients } from "./attackerClients.mts";
import { floodOf } from "./rawRealtime.mts";
import { registerDevices } from "./registerDevices.mts";

const eventsPerWrite = 100;
const paceMs = 10;
// What one connection sends at the most; many connections together send what the server takes.
const eventsPerSecond = 40_000;

// Connections that send "player:input" for a visit that is not theirs, asking each time for an
// answer: the server refuses every one (rate-limited, or no such visit) and answers each refusal.
// Each connection reads the answers and counts them.
export function eventFlood(connections: number): AttackRole {
  return async ({ origin, part, parts }) => {
    const { first, count } = shareOf(connections, part, parts);
    const clients = await openClients(origin, await registerDevices(origin, first, count), first);
    const flood = floodOf("player:input", { visitId: randomUUID(), seq: 1, movement: { x: 1, y: 0 } }, eventsPerWrite);
    const senders = clients.map((client) => ({ client, sent: 0, blocked: false }));
    let pacing: NodeJS.Timeout | undefined;
    return {
      prepared: [],
      start() {
        const startedAt = performance.now();
        pacing = setInterval(() => {
          const due = ((performance.now() - startedAt) / 1000) * eventsPerSecond;
          for (const sender of senders) {
            while (!sender.blocked && sender.sent + eventsPerWrite <= due) {
              sender.sent += eventsPerWrite;
              if (sender.client.socket.write(flood)) continue;
              sender.blocked = true;
              sender.client.socket.once("drain", () => (sender.blocked = false));
            }
          }
        }, paceMs);
      },
      async stop() {
        clearInterval(pacing);
        const sent = senders.reduce((sum, sender) => sum + sender.sent, 0);
        const answered = clients.reduce((sum, client) => sum + client.answers(), 0);
        return { connections: clients.length, sent, answered, closedByServer: cutAll(clients) };
      },
    };
  };
}
