import { addressOfClient, clientsPerAddress } from "./loopbackAddresses.mts";
import { post } from "./restRequests.mts";

export type RegisteredDevice = { deviceId: string; accessToken: string };

// Registers the attacker's clients `first` to `first + count - 1`, each from its own address:
// the addresses at once, each one's clients one after another. `onRegistered` hears of each.
export async function registerDevices(origin: string, first: number, count: number, onRegistered: () => void = () => undefined) {
  const devices: RegisteredDevice[] = [];
  const registerFrom = async (start: number, end: number) => {
    for (let client = start; client < end; client += 1) {
      const answer = await post(origin, "/v1/devices", addressOfClient(client), { body: { nickname: `attacker ${client}` } });
      if (answer.status !== 201) throw new Error(`A registration was answered with ${answer.status}.`);
      devices[client - first] = answer.body as RegisteredDevice;
      onRegistered();
    }
  };
  const nextAddressAt = (client: number) => (Math.floor(client / clientsPerAddress) + 1) * clientsPerAddress;
  const runs: Promise<void>[] = [];
  for (let start = first; start < first + count; start = nextAddressAt(start)) {
    runs.push(registerFrom(start, Math.min(first + count, nextAddressAt(start))));
  }
  await Promise.all(runs);
  return devices;
}
