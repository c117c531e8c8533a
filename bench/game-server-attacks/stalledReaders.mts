import type { AttackRole } from "./attackRole.mts";
import { cutAll, hostRoom, inviteToken, joinRoom, openClients } from "./attackerClients.mts";
import type { RawRealtime } from "./rawRealtime.mts";
import { clientsPerAddress } from "./loopbackAddresses.mts";
import { registerDevices } from "./registerDevices.mts";

// Full rooms: a snapshot of six players is three times the size of one player's, so the kernel's
// buffers (4 MiB a connection on this machine) are full within a minute and what follows stays
// in the server.
const playersPerRoom = 6;
const pongEveryMs = 10_000;

// One full room from the address of the attacker's client `first`, hosted by that client: the
// server lets one address host only a few rooms.
async function fillRoom(origin: string, first: number): Promise<RawRealtime[]> {
  const devices = await registerDevices(origin, first, playersPerRoom);
  const [host, ...guests] = await openClients(origin, devices, first);
  const [hostDevice] = devices;
  if (host === undefined || hostDevice === undefined) return [];
  await hostRoom(host);
  const token = await inviteToken(origin, hostDevice, first);
  for (const guest of guests) await joinRoom(guest, token);
  return [host, ...guests];
}

// Clients that stop reading while the rooms they fill, each hosted by one of them, go on sending
// a snapshot every tick; they keep their connections alive with pongs sent unasked. Stopped, they
// all go at once.
export const stalledReaders = (rooms: number): AttackRole => async ({ origin }) => {
  const filled = await Promise.all(Array.from({ length: rooms }, (_, room) => fillRoom(origin, room * clientsPerAddress)));
  const clients = filled.flat();
  let ponging: NodeJS.Timeout | undefined;
  return {
    prepared: [],
    start() {
      for (const client of clients) client.stopReading();
      ponging = setInterval(() => {
        for (const client of clients) client.pong();
      }, pongEveryMs);
    },
    async stop() {
      clearInterval(ponging);
      return { connections: clients.length, closedByServer: cutAll(clients) };
    },
  };
};
