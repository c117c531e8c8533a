import type { AttackRole } from "./attackRole.mts";
import { hostRoom } from "./attackerClients.mts";
import { seatsOf } from "./fleetSeats.mts";
import { attackerAddress } from "./loopbackAddresses.mts";
import { openRawRealtime } from "./rawRealtime.mts";
import { openFleet } from "./realtimeFleet.mts";
import { registerDevice } from "./registerDevices.mts";

// How often a host from an address of its own asks for a room of its own during the attack.
const newcomerEveryMs = 2000;

// Devices registered from one address each host a room, as many as the server's rooms beside the
// bystander's; meanwhile a host from an address of its own opens a room now and then, and leaves it.
export function roomsOfOneAddress(rooms: number): AttackRole {
  return async ({ origin }) => {
    const counts = { hosted: 0, hostsRefused: 0, newcomerHosted: 0, newcomerRefused: 0 };
    const hosting: Promise<void>[] = [];
    const fleet = openFleet(origin, await seatsOf(origin, 1, rooms, 0, 1), (client) => {
      hosting.push(hostRoom(client).then(() => void (counts.hosted += 1), () => void (counts.hostsRefused += 1)));
    });
    await fleet.tried;
    await Promise.all(hosting);
    const clean = attackerAddress(1);
    const newcomer = await registerDevice(origin, clean, "새 방장");
    let timer: NodeJS.Timeout | undefined;
    const tryHosting = async () => {
      const client = await openRawRealtime(origin, newcomer.accessToken, clean).catch(() => undefined);
      const visitId = client === undefined ? undefined : await hostRoom(client).catch(() => undefined);
      if (visitId === undefined) counts.newcomerRefused += 1;
      else counts.newcomerHosted += 1;
      if (visitId !== undefined) await client?.request("visit:leave", { visitId }).catch(() => undefined);
      client?.close();
    };
    return {
      prepared: [`${counts.hosted} rooms hosted from one address, ${counts.hostsRefused} refused`],
      start: () => void (timer = setInterval(() => void tryHosting(), newcomerEveryMs)),
      async stop() {
        clearInterval(timer);
        return { connections: rooms, ...counts, ...fleet.stop() };
      },
    };
  };
}

// One registered device opens `perAddress` realtime connections from each of `addresses`
// addresses, each opened again as the server ends it.
export function oneDeviceEverywhere(addresses: number, perAddress: number): AttackRole {
  return async ({ origin }) => {
    const device = await registerDevice(origin, attackerAddress(0), "어디에나");
    const seats = Array.from({ length: addresses * perAddress }, (_, index) => ({
      address: attackerAddress(Math.floor(index / perAddress)),
      accessToken: device.accessToken,
    }));
    let fleet: ReturnType<typeof openFleet> | undefined;
    return {
      prepared: [],
      start: () => void (fleet = openFleet(origin, seats, () => undefined)),
      async stop() {
        const tried = fleet?.stop() ?? { held: 0, opened: 0, refused: 0, unanswered: 0, closedByServer: 0 };
        return { connections: seats.length, ...tried };
      },
    };
  };
}
