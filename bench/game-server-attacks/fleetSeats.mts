import { shareOf } from "./attackRole.mts";
import { attackerAddress, clientsPerAddress } from "./loopbackAddresses.mts";
import type { Seat } from "./realtimeFleet.mts";
import { registerDevices } from "./registerDevices.mts";

// The seats of part `part` of `parts`: its share of `addresses` addresses, whole addresses each,
// so that no two processes spend one address's budgets, with `perAddress` connections on each. An
// address registers a device for each of its first `clientsPerAddress` connections, inside its
// REST budget, and its further connections sign in with those in turn.
export async function seatsOf(origin: string, addresses: number, perAddress: number, part: number, parts: number): Promise<Seat[]> {
  const { first, count } = shareOf(addresses, part, parts);
  const devicesPerAddress = Math.min(perAddress, clientsPerAddress);
  const seats = await Promise.all(
    Array.from({ length: count }, async (_, index) => {
      const address = first + index;
      const devices = await registerDevices(origin, address * clientsPerAddress, devicesPerAddress);
      return Array.from({ length: perAddress }, (_, connection) => ({
        address: attackerAddress(address),
        accessToken: devices[connection % devicesPerAddress]?.accessToken ?? "",
      }));
    }),
  );
  return seats.flat();
}
