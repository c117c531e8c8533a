import type { AttackRole } from "./attackRole.mts";
import { cutAll, hostRoom, inviteToken, joinRoom, openClients } from "./attackerClients.mts";
import { registerDevices } from "./registerDevices.mts";

// Full rooms: a snapshot of six players is three times the size of one player's, so the kernel's
// buffers (4 MiB a connection on this machine) are full within a minute and what follows stays
// in the server.
const playersPerRoom = 6;
const pongEveryMs = 10_000;

// Clients that stop reading while the rooms they fill, each hosted by one of them, go on sending
// a snapshot every tick; they keep their connections alive with pongs sent unasked. Stopped, they
// all go at once.
export const stalledReaders = (rooms: number): AttackRole => async ({ origin }) => {
  const devices = await registerDevices(origin, 0, rooms * playersPerRoom);
  const clients = await openClients(origin, devices, 0);
  const hosts = Array.from({ length: rooms }, (_, room) => room * playersPerRoom);
  await Promise.all(
    hosts.map(async (host) => {
      const client = clients[host];
      const device = devices[host];
      if (client === undefined || device === undefined) return;
      await hostRoom(client);
      const token = await inviteToken(origin, device, host);
      for (const guest of clients.slice(host + 1, host + playersPerRoom)) await joinRoom(guest, token);
    }),
  );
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
