import { addressOfClient, clientsPerAddress } from "./loopbackAddresses.mts";
import { restRequest } from "./restRequests.mts";

export type RegisteredDevice = { deviceId: string; accessToken: string; secret: string };

// A server that refuses for its load, or closes the connection, is asked again a second later, as
// a program would; one that keeps refusing that long is not getting through.
const retryMs = 1000;
const giveUpMs = 120_000;

// Registers one device from `localAddress`.
export async function registerDevice(origin: string, localAddress: string, nickname: string): Promise<RegisteredDevice> {
  const startedAt = performance.now();
  let last = "";
  while (performance.now() - startedAt < giveUpMs) {
    const answer = await restRequest(origin, "/v1/devices", localAddress, { body: { nickname } }).catch((error: unknown) => ({ status: 0, body: String(error) }));
    if (answer.status === 201) return answer.body as RegisteredDevice;
    if (![0, 429, 503].includes(answer.status)) throw new Error(`A registration was answered with ${answer.status}.`);
    last = answer.status === 0 ? String(answer.body) : `answered with ${answer.status}`;
    await new Promise((resolve) => setTimeout(resolve, retryMs));
  }
  throw new Error(`A registration was refused for ${giveUpMs / 1000} s, last ${last}.`);
}

// Registers the attacker's clients `first` to `first + count - 1`, each from its own address:
// the addresses at once, each one's clients one after another. `onRegistered` hears of each.
export async function registerDevices(origin: string, first: number, count: number, onRegistered: () => void = () => undefined) {
  const devices: RegisteredDevice[] = [];
  const registerFrom = async (start: number, end: number) => {
    for (let client = start; client < end; client += 1) {
      devices[client - first] = await registerDevice(origin, addressOfClient(client), `attacker ${client}`);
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
