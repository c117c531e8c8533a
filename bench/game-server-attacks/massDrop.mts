import type { AttackRole } from "./attackRole.mts";
import { seatsOf } from "./fleetSeats.mts";
import { openFleet } from "./realtimeFleet.mts";

// Under an address's 256 open realtime connections.
const connectionsPerAddress = 200;

// Signed-in connections from many addresses that do nothing but stay, answering the server's
// heartbeat, until they all go at once; any the server closes or refuses meanwhile come back.
export function massDrop(addresses: number): AttackRole {
  return async ({ origin, part, parts }) => {
    const seats = await seatsOf(origin, addresses, connectionsPerAddress, part, parts);
    const fleet = openFleet(origin, seats, () => undefined);
    await fleet.tried;
    return {
      prepared: [],
      start: () => undefined,
      async stop() {
        return { connections: seats.length, ...fleet.stop() };
      },
    };
  };
}
