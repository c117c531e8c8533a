import { io, type Socket } from "socket.io-client";
import type { ActionKind, Movement, WorldSnapshot } from "../../../pages/game";

export type BotOptions = {
  origin: string;
  nickname: string;
  random?: () => number;
  // Input-to-snapshot delay: from sending an input to the first snapshot that applied it.
  onInputDelay?: (milliseconds: number) => void;
  onSnapshot?: () => void;
};

type Entered = { visitId: string; playerId: string; roomId: string; worldId: string };

export type Bot = {
  deviceId: string;
  accessToken: string;
  host: (bounds: { width: number; height: number }) => Promise<Entered>;
  join: (inviteToken: string) => Promise<Entered>;
  createInvite: () => Promise<string>;
  // Walks at random and now and then strikes or throws, one message in flight at a time.
  play: () => void;
  stop: () => void;
};

const tickMs = 50;
const directions: readonly Movement["x"][] = [-1, 0, 1];

// A player without a person: registers a device, connects as the pages do and plays.
export async function startBot(options: BotOptions): Promise<Bot> {
  const random = options.random ?? Math.random;
  const registration = (await postJson(`${options.origin}/v1/devices`, { nickname: options.nickname })) as {
    deviceId: string;
    accessToken: string;
  };
  const socket: Socket = io(options.origin, {
    transports: ["websocket"],
    reconnection: false,
    autoConnect: false,
    auth: { version: 2, token: registration.accessToken, health: true, idleSnapshots: true },
  });
  await new Promise<void>((resolve, reject) => {
    socket.once("connect", () => resolve());
    socket.once("connect_error", reject);
    socket.connect();
  });

  let visit: Entered | undefined;
  let loop: NodeJS.Timeout | undefined;
  const sentAt = new Map<number, number>();
  socket.on("world:snapshot", (snapshot: WorldSnapshot) => {
    options.onSnapshot?.();
    const applied = visit === undefined ? undefined : snapshot.lastProcessedSeq[visit.playerId];
    if (applied === undefined) return;
    for (const [seq, time] of sentAt) {
      if (seq > applied) continue;
      options.onInputDelay?.(performance.now() - time);
      sentAt.delete(seq);
    }
  });

  async function enter(event: string, payload: unknown): Promise<Entered> {
    const result = (await socket.timeout(5000).emitWithAck(event, payload)) as Entered & { ok: boolean; code?: string };
    if (!result.ok) throw new Error(`${event} refused: ${result.code ?? "?"}`);
    visit = result;
    return result;
  }

  return {
    deviceId: registration.deviceId,
    accessToken: registration.accessToken,
    host: (bounds) => enter("room:host", { version: 2, bounds }),
    join: (token) => enter("visit:join", { version: 2, token }),
    async createInvite() {
      const invite = (await postJson(`${options.origin}/v1/rooms/me/invites`, undefined, registration.accessToken)) as {
        link: string;
      };
      return invite.link.slice(invite.link.lastIndexOf("/") + 1);
    },
    play() {
      let seq = 0;
      let inFlight = false;
      let movement: Movement = { x: 0, y: 0 };
      loop = setInterval(() => {
        if (visit === undefined || inFlight) return;
        const pick = () => directions[Math.floor(random() * directions.length)] ?? 0;
        if (random() < 0.05) movement = { x: pick(), y: pick() };
        if (random() < 0.03) {
          const action: ActionKind = random() < 0.5 ? "melee" : "stone";
          socket.emit("player:action", { visitId: visit.visitId, actionId: crypto.randomUUID(), action }, () => undefined);
        }
        seq += 1;
        inFlight = true;
        sentAt.set(seq, performance.now());
        socket.emit("player:input", { visitId: visit.visitId, seq, movement }, () => {
          inFlight = false;
        });
      }, tickMs);
    },
    stop() {
      clearInterval(loop);
      socket.disconnect();
    },
  };
}

async function postJson(url: string, body: unknown, accessToken?: string): Promise<unknown> {
  const headers: Record<string, string> = { "Content-Type": "application/json" };
  if (accessToken !== undefined) headers["Authorization"] = `Bearer ${accessToken}`;
  const init: RequestInit = { method: "POST", headers };
  if (body !== undefined) init.body = JSON.stringify(body);
  const response = await fetch(url, init);
  if (!response.ok) throw new Error(`${url} answered ${response.status}`);
  return response.json();
}
