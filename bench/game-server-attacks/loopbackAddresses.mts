// Linux answers every address of 127.0.0.0/8 on loopback, so a client bound to one of them is, to
// the server, a machine of its own: the attackers spread over as many as an attacker on the
// internet would, and the server's budgets per address stay at their defaults. The bystander
// keeps 127.0.0.1, which no attacker uses but one that shares a member's address on purpose.
export const bystanderAddress = "127.0.0.1";

// Under every default budget of one address: REST's burst of 120 requests, 64 plain HTTP
// connections (a realtime connection is one until its upgrade is admitted, and an address's
// clients connect at once), 256 open realtime connections and 600 handshakes a minute.
export const clientsPerAddress = 50;

export function attackerAddress(index: number): string {
  return `127.1.${Math.floor(index / 250)}.${(index % 250) + 1}`;
}

// The address of the attacker's client with that number, `clientsPerAddress` to an address.
export function addressOfClient(client: number): string {
  return attackerAddress(Math.floor(client / clientsPerAddress));
}
