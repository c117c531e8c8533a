import { handshakePace } from "./addressPace.mts";
import { cutAll } from "./attackerClients.mts";
import { clientsPerAddress } from "./loopbackAddresses.mts";
import { openRawRealtime, type RawRealtime } from "./rawRealtime.mts";

// Where one connection comes from and the device it signs in as.
export type Seat = { address: string; accessToken: string };

// A client refused or cut comes back a second later, as the pages' lobby lets a person do.
const retryMs = 1000;

// Realtime connections held open for the attack, each seat's from its address. An address opens
// at most `clientsPerAddress` at a time (until admitted, an upgrade is a plain HTTP connection,
// which an address may hold 64 of) and within its budget of handshakes; every connection refused
// or cut is opened again, so that a server that refuses has to go on refusing. `onOpen` hears of
// each connection as it opens, a new one after a cut included.
export function openFleet(origin: string, seats: readonly Seat[], onOpen: (client: RawRealtime) => void) {
  const live = new Set<RawRealtime>();
  const counts = { opened: 0, refused: 0, unanswered: 0, cut: 0 };
  let stopped = false;
  const triedOnce = new WeakSet<Seat>();
  let untried = seats.length;
  let allTried: () => void = () => undefined;
  const tried = new Promise<void>((resolve) => (allTried = resolve));
  if (untried === 0) allTried();

  // One address's seats wait in its queue for their turn, within its pace and its number of
  // upgrades under way at once.
  function queueOf() {
    const pace = handshakePace();
    const waiting: Seat[] = [];
    let opening = 0;
    const pump = () => {
      while (!stopped && opening < clientsPerAddress && waiting.length > 0) {
        const seat = waiting.shift() as Seat;
        opening += 1;
        void pace
          .wait()
          .then(() => open(seat, () => setTimeout(() => queue(seat), retryMs)))
          .finally(() => {
            opening -= 1;
            pump();
          });
      }
    };
    const queue = (seat: Seat) => {
      waiting.push(seat);
      pump();
    };
    return queue;
  }

  // `again` queues the seat once more after a refusal or a cut.
  async function open(seat: Seat, again: () => void): Promise<void> {
    if (stopped) return;
    try {
      const client = await openRawRealtime(origin, seat.accessToken, seat.address);
      if (stopped) {
        client.close();
        return;
      }
      counts.opened += 1;
      live.add(client);
      client.socket.once("close", () => {
        live.delete(client);
        if (stopped) return;
        counts.cut += 1;
        again();
      });
      onOpen(client);
    } catch (error) {
      if (error instanceof Error && error.message.includes("not answered")) counts.unanswered += 1;
      else counts.refused += 1;
      again();
    } finally {
      if (!triedOnce.has(seat)) {
        triedOnce.add(seat);
        untried -= 1;
        if (untried === 0) allTried();
      }
    }
  }

  const queues = new Map<string, (seat: Seat) => void>();
  for (const seat of seats) {
    let queue = queues.get(seat.address);
    if (queue === undefined) {
      queue = queueOf();
      queues.set(seat.address, queue);
    }
    queue(seat);
  }

  return {
    // Once every seat has been tried once, whether it got in or not.
    tried,
    live: (): ReadonlySet<RawRealtime> => live,
    // Stops opening and cuts every connection at once: what was held then and what the server had
    // refused or closed on the way.
    stop() {
      stopped = true;
      const clients = [...live];
      const closedLately = cutAll(clients);
      return {
        held: clients.length - closedLately,
        opened: counts.opened,
        refused: counts.refused,
        unanswered: counts.unanswered,
        closedByServer: counts.cut + closedLately,
      };
    },
  };
}

export type RealtimeFleet = ReturnType<typeof openFleet>;
