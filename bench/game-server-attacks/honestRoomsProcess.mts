// A process of the load benchmark's players: its share of the rooms, each room from an address
// of its own, driven by the benchmark as the attackers are.
import { serveParent } from "./childChannel.mts";
import { openHonestRooms } from "./honestRooms.mts";
import { attackerAddress } from "./loopbackAddresses.mts";

serveParent(({ origin, first, count }: { origin: string; first: number; count: number }) => {
  let rooms: Awaited<ReturnType<typeof openHonestRooms>> | undefined;
  return {
    async prepare() {
      rooms = await openHonestRooms(origin, first, count, attackerAddress);
      return { prepared: rooms.prepared };
    },
    start: () => rooms?.start(),
    stop: async () => ({ counters: await rooms?.stop() }),
  };
});
