import { defaultConfig } from "../../game-server/src/config";
import type { AttackRole } from "./attackRole.mts";
import { hostRoom } from "./attackerClients.mts";
import { seatsOf } from "./fleetSeats.mts";
import { attackerAddress, clientsPerAddress } from "./loopbackAddresses.mts";
import { openRawRealtime } from "./rawRealtime.mts";
import { openFleet } from "./realtimeFleet.mts";
import { registerDevice } from "./registerDevices.mts";

// The server's realtime connections, which other clients hold all of, taking back each one freed.
const realtimeCap = defaultConfig.realtimeConnections;

// One device hosts a room, so that the server keeps a visit for it, and then, while the server's
// every realtime connection is held, opens connections from `addresses` further addresses,
// `perAddress` from each, as a member coming back to its room would.
export function devicePastCap(addresses: number, perAddress: number): AttackRole {
  return async ({ origin }) => {
    const fillerAddresses = Math.ceil(realtimeCap / clientsPerAddress);
    const deviceAddress = attackerAddress(fillerAddresses);
    const device = await registerDevice(origin, deviceAddress, "한 기기");
    const own = await openRawRealtime(origin, device.accessToken, deviceAddress);
    await hostRoom(own);
    const fillers = openFleet(origin, await seatsOf(origin, fillerAddresses, clientsPerAddress, 0, 1), () => undefined);
    await fillers.tried;
    const seats = Array.from({ length: addresses * perAddress }, (_, index) => ({
      address: attackerAddress(fillerAddresses + 1 + Math.floor(index / perAddress)),
      accessToken: device.accessToken,
    }));
    let extra: ReturnType<typeof openFleet> | undefined;
    return {
      prepared: [`the device's room hosted; ${fillers.live().size} other connections hold the server's realtime connections`],
      start: () => void (extra = openFleet(origin, seats, () => undefined)),
      async stop() {
        const othersHeld = fillers.stop().held;
        own.close();
        const tried = extra?.stop() ?? { held: 0, opened: 0, refused: 0, unanswered: 0, closedByServer: 0 };
        return { connections: seats.length, othersHeld, ...tried };
      },
    };
  };
}
