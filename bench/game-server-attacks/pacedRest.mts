import type { Pace } from "./addressPace.mts";
import { shareOf, type AttackRole } from "./attackRole.mts";
import { createLatencyWindows } from "./latencyWindows.mts";
import { attackerAddress } from "./loopbackAddresses.mts";

// One REST request, as an address sends it again and again: its answer's status.
export type Request = () => Promise<{ status: number }>;

const refusedStatuses = new Set([429, 503]);
const isSuccess = (status: number) => status >= 200 && status < 300;

export type PacedRequests = {
  addresses: number;
  // An address's requests under way at once, each on a connection of its own.
  underWay: number;
  paceOf: () => Pace;
  // Whether a status is the answer the request asks for; a 2xx by default.
  answers?: (status: number) => boolean;
};

// Many addresses, each sending its request at a pace inside its REST budget, `underWay` at once,
// for as long as the attack runs, each timed. `requestFrom` makes an address's request, after
// whatever the address must do once first.
export function pacedRest({ addresses, underWay, paceOf, answers = isSuccess }: PacedRequests, requestFrom: (origin: string, address: string) => Promise<Request>): AttackRole {
  return async ({ origin, part, parts }) => {
    const { first, count } = shareOf(addresses, part, parts);
    const requests = await Promise.all(Array.from({ length: count }, (_, index) => requestFrom(origin, attackerAddress(first + index))));
    const latency = createLatencyWindows();
    const counts = { sent: 0, answered: 0, refused: 0, failed: 0 };
    let stopped = false;

    function send(request: Request): Promise<void> {
      const sentAt = performance.now();
      counts.sent += 1;
      return request().then(
        ({ status }) => {
          if (answers(status)) {
            counts.answered += 1;
            latency.add(sentAt, performance.now());
          } else if (refusedStatuses.has(status)) counts.refused += 1;
          else counts.failed += 1;
        },
        () => void (counts.failed += 1),
      );
    }

    // The address's senders share its pace.
    async function keepSending(request: Request, pace: Pace): Promise<void> {
      while (!stopped) {
        await pace.wait();
        if (stopped) return;
        await send(request);
      }
    }

    return {
      prepared: [],
      start() {
        latency.start();
        for (const request of requests) {
          const pace = paceOf();
          for (let sender = 0; sender < underWay; sender += 1) void keepSending(request, pace);
        }
      },
      async stop() {
        stopped = true;
        return { addresses: count, ...counts, ...latency.figures(), closedByServer: 0 };
      },
    };
  };
}
