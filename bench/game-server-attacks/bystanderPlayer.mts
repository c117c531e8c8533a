import type { ActionKind, Movement } from "../../pages/game/records";
import type { DeviceSession, HostRequest, JoinRequest } from "../../pages/net";
import { createRequestJson } from "../../pages/net/requestJson";
import { createRestClient } from "../../pages/net/restClient";
import { createRoomClientOn, type EnterEvent, type RoomClient } from "../../pages/net/roomClient";
import { openRoomSocket } from "../../pages/net/roomSocket";

export type Seat = { event: EnterEvent; payload: HostRequest | JoinRequest };

const stepMs = 400;
const retryMs = 1000;
// Longer than the pages' three attempts to reconnect take, each with its own deadline.
const comebackMs = 10_000;
const axes: readonly Movement["x"][] = [-1, 0, 1];
const still: Movement = { x: 0, y: 0 };

// A person at the program, through the pages' own REST and room clients: registers, opens a
// session, enters the room and plays, walking this way and that and striking now and then. When
// the program gives up on the room it says so, and the person connects again every second, as the
// lobby lets them, until they are back; what the program said each time is kept.
export async function startBystanderPlayer(origin: string, nickname: string, onSnapshot: () => void) {
  const rest = createRestClient(createRequestJson(origin));
  const registration = await rest.registerDevice(nickname);
  const credential = { deviceId: registration.deviceId, secret: registration.secret };
  const gaveUp: string[] = [];
  const failedReturns: string[] = [];
  let session: DeviceSession | undefined;
  let client: RoomClient | undefined;
  let socket: ReturnType<typeof openRoomSocket> | undefined;
  // What ends the wait for the room after a drop: its recovery or the program giving up.
  let dropEnded: ((outcome: string) => void) | undefined;
  let playing = false;
  let stopped = false;
  let seq = 0;

  async function sit(seat: Seat): Promise<void> {
    const opened = await rest.openDeviceSession(credential);
    session = opened;
    const roomSocket = openRoomSocket(origin, () => opened.accessToken);
    const roomClient: RoomClient = createRoomClientOn(roomSocket, {
      onSnapshot,
      onFatal: (message) => {
        gaveUp.push(message);
        dropEnded?.(`gave up: ${message}`);
        if (client !== roomClient) return;
        client = undefined;
        void sitAgain(seat);
      },
      onStatus: (status) => {
        if (status === "recovered") dropEnded?.("back");
      },
    });
    try {
      await roomClient.connect();
      await roomClient.enter(seat.event, seat.payload);
    } catch (error) {
      roomClient.dispose();
      throw error;
    }
    client = roomClient;
    socket = roomSocket;
    playing = false;
  }

  async function sitAgain(seat: Seat): Promise<void> {
    while (!stopped) {
      await new Promise((resolve) => setTimeout(resolve, retryMs));
      try {
        await sit(seat);
        return;
      } catch (error) {
        failedReturns.push(error instanceof Error ? error.message : String(error));
      }
    }
  }

  // Play starts once the server has told the room its features, as the overlay's does.
  function step(): void {
    if (client === undefined || !client.canPlace()) return;
    seq += 1;
    if (!playing) {
      client.input({ kind: "play", seq, movement: still });
      playing = true;
      return;
    }
    const pick = () => axes[Math.floor(Math.random() * axes.length)] ?? 0;
    const movement = { x: pick(), y: pick() };
    const action: ActionKind | undefined = Math.random() < 0.1 ? (Math.random() < 0.5 ? "melee" : "stone") : undefined;
    client.input({ kind: "input", seq, movement, ...(action === undefined ? {} : { action }) });
  }
  const walking = setInterval(step, stepMs);

  return {
    sit,
    async inviteToken(): Promise<string> {
      if (session === undefined) throw new Error("Only a seated host hands out invites.");
      const { link } = await rest.createInvite(session);
      return link.slice(link.lastIndexOf("/") + 1);
    },
    // The player's network drops, as a phone's does on the move: its connection closes, and the
    // program reconnects and resumes the visit as it would. Says how that ended, and when.
    async drop(): Promise<{ outcome: string; ms: number }> {
      if (client === undefined || socket === undefined) return { outcome: "not in the room", ms: 0 };
      const started = performance.now();
      let timer: NodeJS.Timeout | undefined;
      const outcome = new Promise<string>((resolve) => {
        dropEnded = resolve;
        timer = setTimeout(() => resolve("not back"), comebackMs);
      });
      socket.io.engine.close();
      const said = await outcome;
      clearTimeout(timer);
      dropEnded = undefined;
      return { outcome: said, ms: performance.now() - started };
    },
    gaveUp: () => [...gaveUp],
    failedReturns: () => [...failedReturns],
    stop(): void {
      stopped = true;
      clearInterval(walking);
      client?.dispose();
    },
  };
}
