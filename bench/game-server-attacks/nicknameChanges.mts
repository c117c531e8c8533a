import type { AttackRole } from "./attackRole.mts";
import { cutAll, hostRoom, openClient } from "./attackerClients.mts";
import { registerDevices } from "./registerDevices.mts";

// The steady rate "player:profile" allows: two a second.
const renameEveryMs = 500;
const throughputStep = 500;

// Registrations a second while the store held 0 to 500 devices, 500 to 1000 and so on.
function registrationThroughput(registeredAt: readonly number[], startedAt: number): string {
  const rates: string[] = [];
  for (let from = 0; from < registeredAt.length; from += throughputStep) {
    const to = Math.min(registeredAt.length, from + throughputStep);
    const seconds = ((registeredAt[to - 1] ?? 0) - (from === 0 ? startedAt : (registeredAt[from - 1] ?? 0))) / 1000;
    rates.push(`${from}–${to}: ${((to - from) / seconds).toFixed(0)}`);
  }
  return `registrations a second, by devices already stored: ${rates.join(", ")}`;
}

// The clients that host, spread evenly over the registered devices and so over their addresses:
// the server lets one address host only a few rooms.
function hostClients(hosts: number, devices: number): number[] {
  return Array.from({ length: hosts }, (_, host) => Math.floor((host * devices) / hosts));
}

// Many devices in the store, and a host in each of `hosts` rooms renaming itself as often as the
// server allows: the store is written on every change of name.
export const nicknameChanges = (hosts: number): AttackRole => async ({ origin, settings }) => {
  const startedAt = performance.now();
  const registeredAt: number[] = [];
  const devices = await registerDevices(origin, 0, settings.devices, () => registeredAt.push(performance.now()));
  const clients = await Promise.all(
    hostClients(hosts, devices.length).map((client) => {
      const device = devices[client];
      if (device === undefined) throw new Error(`The attacker's client ${client} has no device.`);
      return openClient(origin, device, client);
    }),
  );
  const visits = await Promise.all(clients.map(hostRoom));
  const timers: NodeJS.Timeout[] = [];
  let sent = 0;
  let accepted = 0;
  let refused = 0;

  function rename(host: number, count: number): void {
    sent += 1;
    const client = clients[host];
    client
      ?.request("player:profile", { visitId: visits[host], nickname: `이름 ${host}-${count}` })
      .then((answer) => ((answer as { ok: boolean }).ok ? (accepted += 1) : (refused += 1)))
      .catch(() => undefined);
  }

  return {
    prepared: [registrationThroughput(registeredAt, startedAt)],
    start() {
      clients.forEach((_, host) => {
        let count = 0;
        // Spread over the interval, as hosts that came at their own times would be.
        const first = setTimeout(() => {
          timers.push(setInterval(() => rename(host, (count += 1)), renameEveryMs));
        }, (host * renameEveryMs) / hosts);
        timers.push(first);
      });
    },
    async stop() {
      for (const timer of timers) clearInterval(timer);
      return { hosts, sent, accepted, refused, closedByServer: cutAll(clients) };
    },
  };
};
