import type { WorldSnapshot } from "../../game/snapshot";
import { createRoomClientOn, type RoomClient, type RoomStatus } from "../roomClient";
import { openRoomSocket } from "../roomSocket";
import type { ServerErrorCode } from "../serverErrorCode";
import type { GameServerProcess } from "./gameServerProcess";

export type SentEvent = { event: string; payload: Record<string, unknown>; at: number };

// A room client on a real socket to the test server, with everything it sends and reports.
export type RoomClientProbe = {
  deviceId: string;
  accessToken: string;
  client: RoomClient;
  socket: ReturnType<typeof openRoomSocket>;
  sent: SentEvent[];
  snapshots: WorldSnapshot[];
  fatals: { message: string; code: ServerErrorCode | undefined }[];
  statuses: RoomStatus[];
  // Runs inside the client's status report, as the owner's own reaction would.
  onStatus: (status: RoomStatus) => void;
  sentOf: (event: string) => SentEvent[];
};

export async function probeRoomClient(
  server: GameServerProcess,
  nickname: string,
  beforeConnect: (socket: ReturnType<typeof openRoomSocket>) => void = () => undefined,
): Promise<RoomClientProbe> {
  const { deviceId, accessToken } = await server.register(nickname);
  const socket = openRoomSocket(server.origin, () => accessToken);
  const sent: SentEvent[] = [];
  socket.onAnyOutgoing((event: string, payload: Record<string, unknown>) => {
    sent.push({ event, payload, at: performance.now() });
  });
  const probe: RoomClientProbe = {
    deviceId,
    accessToken,
    socket,
    sent,
    snapshots: [],
    fatals: [],
    statuses: [],
    onStatus: () => undefined,
    sentOf: (event) => sent.filter((entry) => entry.event === event),
    client: createRoomClientOn(socket, {
      onSnapshot: (snapshot) => probe.snapshots.push(snapshot),
      onFatal: (message, code) => probe.fatals.push({ message, code }),
      onStatus: (status) => {
        probe.statuses.push(status);
        probe.onStatus(status);
      },
    }),
  };
  beforeConnect(socket);
  await probe.client.connect();
  return probe;
}

export async function waitFor<T>(probe: () => T | undefined, timeoutMs = 4000): Promise<T> {
  const deadline = performance.now() + timeoutMs;
  for (;;) {
    const value = probe();
    if (value !== undefined) return value;
    if (performance.now() > deadline) throw new Error("Timed out waiting for a condition.");
    await sleep(10);
  }
}

export const sleep = (milliseconds: number) => new Promise((done) => setTimeout(done, milliseconds));
