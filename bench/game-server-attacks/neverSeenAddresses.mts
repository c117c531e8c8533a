import { request } from "node:http";
import { shareOf, type AttackRole } from "./attackRole.mts";

// 127.0.0.0/8 is loopback as a whole: a request from each of these comes, to the server, from a
// machine it has never met. They stay clear of the other attackers' 127.1.x.y and the bystander's
// 127.0.0.1.
function neverSeenAddress(index: number): string {
  return `127.${2 + Math.floor(index / 62_500)}.${Math.floor(index / 250) % 250}.${(index % 250) + 1}`;
}

const paceMs = 10;
// Requests under way at once in one process, past which it waits: a server answering slowly is
// not buried under connections no client of this kind would keep open.
const mostUnderWay = 1000;

// `addresses` addresses, each of which sends one REST request, on a connection of its own, and is
// never heard of again: `perSecond` of them a second, spread over the attack's processes.
export function neverSeenAddresses(addresses: number, perSecond: number): AttackRole {
  return async ({ origin, part, parts }) => {
    const { hostname, port } = new URL(origin);
    const { first, count } = shareOf(addresses, part, parts);
    const perPace = Math.max(1, Math.round(((perSecond / parts) * paceMs) / 1000));
    const counts = { addresses: 0, answered: 0, refusedForLoad: 0, failed: 0 };
    let next = first;
    let underWay = 0;
    let sending: NodeJS.Timeout | undefined;

    function sendFrom(localAddress: string): void {
      underWay += 1;
      counts.addresses += 1;
      const settle = (outcome: "answered" | "refusedForLoad" | "failed") => {
        underWay -= 1;
        counts[outcome] += 1;
      };
      const outgoing = request(
        { host: hostname, port: Number(port), path: "/v1/rooms/me", localAddress, agent: false, headers: { Connection: "close" } },
        (incoming) => {
          incoming.resume();
          incoming.once("end", () => settle(incoming.statusCode === 503 || incoming.statusCode === 429 ? "refusedForLoad" : "answered"));
        },
      );
      outgoing.once("error", () => settle("failed"));
      outgoing.end();
    }

    return {
      prepared: [],
      start() {
        sending = setInterval(() => {
          for (let sent = 0; sent < perPace && next < first + count && underWay < mostUnderWay; sent += 1) {
            sendFrom(neverSeenAddress(next));
            next += 1;
          }
          if (next >= first + count) clearInterval(sending);
        }, paceMs);
      },
      async stop() {
        clearInterval(sending);
        return { ...counts, closedByServer: 0 };
      },
    };
  };
}
