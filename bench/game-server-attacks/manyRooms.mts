import type { AttackRole } from "./attackRole.mts";
import { hostRoom } from "./attackerClients.mts";
import { seatsOf } from "./fleetSeats.mts";
import { clientsPerAddress } from "./loopbackAddresses.mts";
import type { RawRealtime } from "./rawRealtime.mts";
import { openFleet } from "./realtimeFleet.mts";

// Inside a connection's budget of "room:host", two a second.
const hostAgainMs = 1000;

// Devices that each host a room of their own, and so have the server tick it and send them its
// snapshots, which they read. A host refused asks again a second later, and a connection cut comes
// back and hosts again, for as long as the attack runs.
export function manyRooms(rooms: number): AttackRole {
  return async ({ origin, part, parts }) => {
    const seats = await seatsOf(origin, rooms / clientsPerAddress, clientsPerAddress, part, parts);
    const hosting = new Set<RawRealtime>();
    const counts = { hosted: 0, hostsRefused: 0, hostsUnanswered: 0 };
    // The hosts tried before the attack starts, which it waits for.
    const firstTries: Promise<void>[] = [];
    let preparing = true;
    let stopped = false;

    // Whether the server took the room.
    async function tryHost(client: RawRealtime): Promise<boolean> {
      try {
        await hostRoom(client);
        counts.hosted += 1;
        hosting.add(client);
        client.socket.once("close", () => hosting.delete(client));
        return true;
      } catch (error) {
        if (error instanceof Error && error.message.includes("not answered")) counts.hostsUnanswered += 1;
        else counts.hostsRefused += 1;
        return false;
      }
    }

    async function keepHosting(client: RawRealtime): Promise<void> {
      while (!stopped && !client.socket.destroyed) {
        await new Promise((resolve) => setTimeout(resolve, hostAgainMs));
        if (stopped || (await tryHost(client))) return;
      }
    }

    // The attack starts once each client has had its first answer; a refused one goes on asking.
    const fleet = openFleet(origin, seats, (client) => {
      const firstTry = tryHost(client).then((hosted) => {
        if (!hosted) void keepHosting(client);
      });
      if (preparing) firstTries.push(firstTry);
    });
    await fleet.tried;
    await Promise.all(firstTries);
    preparing = false;
    return {
      prepared: [],
      start: () => undefined,
      async stop() {
        stopped = true;
        const roomsAtEnd = hosting.size;
        return { connections: seats.length, roomsAtEnd, ...counts, ...fleet.stop() };
      },
    };
  };
}
