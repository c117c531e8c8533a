import type { ActionKind, Bounds, Movement, WorldSnapshot } from "../../../pages/game";
import { maxChatTextLength } from "../../../pages/game/limits";
import type { Entered, ServerErrorCode } from "../../../pages/net";
import { createRequestJson } from "../../../pages/net/requestJson";
import { createRestClient } from "../../../pages/net/restClient";
import { createRoomClientOn, type EnterEvent, type RoomClient } from "../../../pages/net/roomClient";
import { openRoomSocket } from "../../../pages/net/roomSocket";
import { fetchFrom } from "../../../pages/net/fetchFrom";
import { needsRenewal } from "../../../pages/net/sessionRenewal";

// How a bot plays: how often it picks a new way to walk (standing still among them, unless it
// keeps moving), how often it asks for a strike, and how often it says a chat line, if it chats.
// Its room client sends as the program's does: one message of each kind in flight, an input every
// 50 ms while it moves, a strike only once its cooldown has passed.
export type BotPlay = { turnEveryMs: number; keepsMoving: boolean; strikeEveryMs: number; chatEveryMs?: number };

// A guest walking about and striking now and then, as a friend's room fills with.
export const casualPlay: BotPlay = { turnEveryMs: 1000, keepsMoving: false, strikeEveryMs: 1600 };

// The most a player sends inside every budget: always walking, so an input every 50 ms, a strike
// asked for every 500 ms and a full line of Korean chat every 200 ms.
export const busiestPlay: BotPlay = { turnEveryMs: 1000, keepsMoving: true, strikeEveryMs: 500, chatEveryMs: 200 };

export type BotOptions = {
  origin: string;
  nickname: string;
  // The address it connects from; the machine's choice when not given.
  localAddress?: string;
  random?: () => number;
  // Input-to-snapshot delay: from sending an input to the first snapshot that applied it.
  onInputDelay?: (milliseconds: number) => void;
  onSnapshot?: (snapshot: WorldSnapshot) => void;
};

export type Bot = {
  deviceId: string;
  accessToken: string;
  host: (bounds: Bounds) => Promise<Entered>;
  join: (inviteToken: string) => Promise<Entered>;
  createInvite: () => Promise<string>;
  play: (how?: BotPlay) => void;
  // Why its visit or its connection ended, once it has: the program's own words and the code.
  ended: Promise<string>;
  stop: () => void;
};

const axes: readonly Movement["x"][] = [-1, 0, 1];
const chatWords = ["안녕하세요", "반가워요", "같이", "놀아요", "오늘도", "즐거운", "하루", "되세요"];

// A player without a person: registers a device, then enters and plays through the pages' own
// REST and room clients, so that it sends what the program sends.
export async function startBot(options: BotOptions): Promise<Bot> {
  const random = options.random ?? Math.random;
  const send = options.localAddress === undefined ? undefined : fetchFrom(options.localAddress);
  const rest = createRestClient(createRequestJson(options.origin, send));
  const registration = await rest.registerDevice(options.nickname);
  let session = { deviceId: registration.deviceId, accessToken: registration.accessToken, expiresAt: registration.expiresAt };
  // A bot may play for longer than its first token lives. As the program, it comes back to its
  // visit with the token it holds, and renews its session only for a request of its own.
  const socket = openRoomSocket(options.origin, () => session.accessToken);
  // The client hands `localAddress` on to its WebSocket, though its option types do not name it.
  if (options.localAddress !== undefined) Object.assign(socket.io.opts, { localAddress: options.localAddress });

  let playerId: string | undefined;
  const sentAt = new Map<number, number>();
  const timers: NodeJS.Timeout[] = [];
  let markEnd: (why: string) => void = () => undefined;
  const ended = new Promise<string>((resolve) => (markEnd = resolve));
  // Play starts once the server has told the room its features, as the overlay's does.
  let markReady: () => void = () => undefined;
  const ready = new Promise<void>((resolve) => (markReady = resolve));
  let over = false;
  const end = (why: string) => {
    over = true;
    for (const timer of timers.splice(0)) clearInterval(timer);
    markEnd(why);
  };

  // Each input the client sends is timed until a snapshot says the room applied it.
  socket.onAnyOutgoing((event: string, payload: { seq?: number }) => {
    if (event !== "player:input" || payload.seq === undefined) return;
    if (payload.seq === 1) sentAt.clear();
    sentAt.set(payload.seq, performance.now());
  });
  const client: RoomClient = createRoomClientOn(socket, {
    onSnapshot: (snapshot) => {
      if (client.canPlace()) markReady();
      options.onSnapshot?.(snapshot);
      const applied = playerId === undefined ? undefined : snapshot.lastProcessedSeq[playerId];
      if (applied === undefined) return;
      for (const [seq, time] of sentAt) {
        if (seq > applied) continue;
        options.onInputDelay?.(performance.now() - time);
        sentAt.delete(seq);
      }
    },
    onFatal: (message: string, code?: ServerErrorCode) => end(code === undefined ? message : `${message} (${code})`),
    onStatus: () => undefined,
  });
  try {
    await client.connect();
  } catch (error) {
    client.dispose();
    throw error;
  }

  async function enter(event: EnterEvent, payload: Parameters<RoomClient["enter"]>[1]): Promise<Entered> {
    const entered = await client.enter(event, payload);
    playerId = entered.playerId;
    return entered;
  }

  return {
    deviceId: registration.deviceId,
    accessToken: registration.accessToken,
    host: (bounds) => enter("room:host", { version: 2, bounds }),
    join: (token) => enter("visit:join", { version: 2, token }),
    async createInvite() {
      if (needsRenewal(session, Date.now())) {
        session = await rest.openDeviceSession({ deviceId: registration.deviceId, secret: registration.secret });
      }
      const { link } = await rest.createInvite(session);
      return link.slice(link.lastIndexOf("/") + 1);
    },
    play(how = casualPlay) {
      let seq = 0;
      let movement: Movement = { x: 0, y: 0 };
      const pick = () => axes[Math.floor(random() * axes.length)] ?? 0;
      const command = (action?: ActionKind) => {
        seq += 1;
        client.input({ kind: "input", seq, movement, ...(action === undefined ? {} : { action }) });
      };
      const turn = () => {
        do movement = { x: pick(), y: pick() };
        while (how.keepsMoving && movement.x === 0 && movement.y === 0);
        command();
      };
      let previous = "";
      const chat = () => {
        const line = chatLine(random);
        client.chat(line, previous);
        previous = line;
      };
      void ready.then(() => {
        if (over) return;
        seq += 1;
        client.input({ kind: "play", seq, movement });
        turn();
        timers.push(setInterval(turn, how.turnEveryMs));
        timers.push(setInterval(() => command(random() < 0.5 ? "melee" : "stone"), how.strikeEveryMs));
        if (how.chatEveryMs !== undefined) timers.push(setInterval(chat, how.chatEveryMs));
      });
    },
    ended,
    stop() {
      client.dispose();
      end("stopped");
    },
  };
}

// A line of Korean words as long as a chat line may be.
function chatLine(random: () => number): string {
  let line = "";
  while (line.length < maxChatTextLength) line += `${chatWords[Math.floor(random() * chatWords.length)] ?? ""} `;
  return line.slice(0, maxChatTextLength);
}
