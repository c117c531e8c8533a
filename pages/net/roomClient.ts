import type { Socket } from "socket.io-client";
import type { LocalCommand } from "../game/localCommand";
import type { ActionKind, Movement, Vec2 } from "../game/records";
import type { SkinId } from "../game/skinId";
import { worldSnapshotSchema, type WorldSnapshot } from "../game/snapshot";
import { AppError, errorMessage } from "./appError";
import { cutChatText } from "./chatText";
import {
  enterResultSchema,
  hostRequestSchema,
  joinRequestSchema,
  profileUpdateSchema,
  roomProfilesSchema,
  serverFeaturesSchema,
  type Entered,
  type HostRequest,
  type JoinRequest,
} from "./realtimeRecords";
import { errorResultSchema, ackResultSchema } from "./results";
import { unreachableText } from "./requestJson";
import { sendCommand, sendWithAck, type CommandGate } from "./roomSend";
import { errorMessages, serverErrorCodeSchema, type ServerErrorCode } from "./serverErrorCode";

export const badSnapshotText = "게임 상태를 불러오지 못했어요. 공간에 다시 연결해 주세요.";
export const cancelledText = "Connection cancelled";
const sendIntervalMs = 50;
const defaultCooldownMs = 200;
const endingResumeCodes: readonly ServerErrorCode[] = ["SESSION_ENDED", "KICKED", "HOST_OFFLINE"];
const ignoredPositionCodes: readonly ServerErrorCode[] = ["INVALID_INPUT", "ROOM_UNAVAILABLE", "RATE_LIMITED"];

export type PlayCommand = Exclude<LocalCommand, "stop">;
export type RoomStatus = "reconnecting" | "recovered";
export type ProfileChange = { nickname?: string; skin?: SkinId };
export type EnterEvent = "room:host" | "visit:join";

export type RoomClientCallbacks = {
  onSnapshot: (snapshot: WorldSnapshot) => void;
  onFatal: (message: string, code?: ServerErrorCode) => void;
  onStatus: (status: RoomStatus) => void;
};

export type RoomClient = {
  connect: () => Promise<void>;
  enter: (event: EnterEvent, payload: HostRequest | JoinRequest) => Promise<Entered>;
  input: (command: PlayCommand) => void;
  leave: () => Promise<void>;
  playerId: () => string | undefined;
  canPlace: () => boolean;
  place: (position: Vec2) => void;
  chat: (current: string, previous: string) => void;
  pauseInput: () => void;
  resumeInput: () => void;
  setProfile: (update: ProfileChange) => Promise<void>;
  setFocused: (focused: boolean) => Promise<void>;
  kick: (playerId: string) => Promise<void>;
  clearVisitors: () => Promise<void>;
  dispose: () => void;
};

const still = (): Movement => ({ x: 0, y: 0 });
const isStill = (movement: Movement) => movement.x === 0 && movement.y === 0;
const sameMovement = (a: Movement, b: Movement) => a.x === b.x && a.y === b.y;

// One device session's realtime connection, serving one visit at a time. Every answer that
// arrives after a pause, a drop or a leave belongs to an older generation and changes nothing.
export function createRoomClientOn(socket: Socket, callbacks: RoomClientCallbacks): RoomClient {
  const now = () => performance.now();
  let visit: Entered | undefined;
  let profiles = new Map<string, SkinId>();
  let features = false;
  let focused = false;
  let paused = false;
  // Paused by the owner (its pause, focus mode) rather than by a dropped transport: an answer to
  // a resume that was on its way meanwhile must not undo it. It belongs to the visit it was made in.
  let pausedByOwner = false;
  let reconnecting = false;
  // The running resume; only a drop, a leave or the end makes its answer stale.
  let resuming: object | undefined;
  let generation = 0;
  let movement = still();
  let lastSentMovement: Movement | undefined;
  let inputInFlight = false;
  let inputSeq = 0;
  let workMode: boolean | undefined;
  let modeSeq = 0;
  let modeInFlight = false;
  let modeChain: Promise<void> = Promise.resolve();
  let modeChanges = 0;
  let pendingPosition: Vec2 | undefined;
  // Each mark is the send that owns it, so a late answer never clears a newer send's mark.
  let positionInFlight: object | undefined;
  let pendingAction: ActionKind | undefined;
  let lastActionAt: Record<ActionKind, number> = { melee: -Infinity, stone: -Infinity };
  let blockedUntil = 0;
  let pendingChat: { current: string; previous: string } | undefined;
  let chatInFlight: object | undefined;
  let chatSeq = 0;
  let lastSkin: SkinId | undefined;
  let disposed = false;
  let sendLoop: ReturnType<typeof setInterval> | undefined;
  let waitingConnect: { resolve: () => void; reject: (error: Error) => void } | undefined;

  const gate: CommandGate = {
    socket,
    disposed: () => disposed,
    generation: () => generation,
    block: (until) => {
      blockedUntil = until;
    },
    now,
  };
  const blockPassed = () => now() >= blockedUntil;
  const command = (event: string, payload: unknown, soft: boolean) => sendCommand(gate, event, payload, soft);

  // A failure of the continuous traffic ends the client, unless it belongs to an older generation.
  function fatalIfCurrent(noted: number, message: (error: unknown) => string) {
    return (error: unknown) => {
      if (noted === generation) fatal(message(error));
    };
  }

  function fatal(message: string, code?: ServerErrorCode): void {
    if (disposed) return;
    movement = still();
    dispose();
    if (code === undefined) callbacks.onFatal(message);
    else callbacks.onFatal(message, code);
  }

  function publishSnapshot(): void {
    if (visit === undefined || disposed) return;
    const snapshot = visit.snapshot;
    callbacks.onSnapshot({
      ...snapshot,
      members: snapshot.members.map((member) => {
        const skin = profiles.get(member.playerId);
        return skin === undefined ? member : { ...member, skin };
      }),
    });
  }

  function startSendLoop(): void {
    stopSendLoop();
    sendLoop = setInterval(sendTick, sendIntervalMs);
  }

  function stopSendLoop(): void {
    if (sendLoop !== undefined) clearInterval(sendLoop);
    sendLoop = undefined;
  }

  function sendTick(): void {
    sendPosition();
    movementStep();
    sendChat();
  }

  function sendPosition(): void {
    const current = visit;
    if (pendingPosition === undefined || current === undefined || workMode !== true || modeInFlight) return;
    if (positionInFlight !== undefined || paused || reconnecting || !socket.connected || !blockPassed()) return;
    const position = pendingPosition;
    pendingPosition = undefined;
    const mark = {};
    positionInFlight = mark;
    modeSeq += 1;
    const noted = generation;
    const payload = { visitId: current.visitId, seq: modeSeq, position };
    void sendWithAck(gate, "player:position", payload)
      .then((answer) => {
        const result = ackResultSchema.parse(answer);
        if (!result.ok && !ignoredPositionCodes.includes(result.code)) throw new AppError(errorMessages[result.code]);
      })
      .catch(fatalIfCurrent(noted, errorMessage))
      .finally(() => {
        if (positionInFlight === mark) positionInFlight = undefined;
      });
  }

  function movementStep(): void {
    const current = visit;
    if (current === undefined || !socket.connected || paused || workMode === true || modeInFlight) return;
    if (inputInFlight || !blockPassed()) return;
    if (isStill(movement) && lastSentMovement !== undefined && isStill(lastSentMovement)) return;
    inputInFlight = true;
    lastSentMovement = { ...movement };
    inputSeq += 1;
    const noted = generation;
    const payload = { visitId: current.visitId, seq: inputSeq, movement: { ...movement } };
    command("player:input", payload, true).then(() => {
      if (noted !== generation) return;
      inputInFlight = false;
      // Sent again once the block ends, even when the player stands still.
      if (!blockPassed()) lastSentMovement = undefined;
    }, fatalIfCurrent(noted, errorMessage));
  }

  function sendChat(): void {
    const current = visit;
    if (current === undefined || !socket.connected || paused || reconnecting || chatInFlight !== undefined) return;
    if (pendingChat === undefined || !blockPassed()) return;
    const line = pendingChat;
    pendingChat = undefined;
    const mark = {};
    chatInFlight = mark;
    chatSeq += 1;
    const noted = generation;
    void command("player:chat", { visitId: current.visitId, seq: chatSeq, ...line }, true)
      .catch(fatalIfCurrent(noted, () => errorMessages.CONNECTION_LOST))
      .finally(() => {
        if (chatInFlight === mark) chatInFlight = undefined;
      });
  }

  function changeMode(playing: boolean): void {
    pendingPosition = undefined;
    pendingAction = undefined;
    // A server without the feature has no modes: movement and actions flow in either state.
    const current = visit;
    if (!features || current === undefined || reconnecting || disposed || !socket.connected) return;
    workMode = !playing;
    modeSeq += 1;
    modeInFlight = true;
    modeChanges += 1;
    const change = modeChanges;
    const noted = generation;
    const payload = { visitId: current.visitId, seq: modeSeq, playing };
    modeChain = modeChain
      .then(() => command("player:mode", payload, false))
      .catch(fatalIfCurrent(noted, errorMessage))
      .then(() => {
        if (change !== modeChanges) return;
        modeInFlight = false;
        actionStep();
      });
  }

  function actionStep(): void {
    if (pendingAction === undefined || modeInFlight) return;
    const action = pendingAction;
    pendingAction = undefined;
    const current = visit;
    if (current === undefined || workMode === true || paused || reconnecting || !socket.connected) return;
    const combat = current.snapshot.world.rules.combat;
    const cooldown =
      combat === undefined ? defaultCooldownMs : action === "melee" ? combat.meleeCooldownMs : combat.stoneCooldownMs;
    const time = now();
    if (!blockPassed() || time - lastActionAt[action] < cooldown) return;
    lastActionAt[action] = time;
    // The action acts from where the player is heading now, not from the last acknowledged step.
    if (lastSentMovement === undefined || !sameMovement(movement, lastSentMovement)) movementStep();
    const noted = generation;
    const payload = { visitId: current.visitId, actionId: crypto.randomUUID(), action };
    command("player:action", payload, true).catch(fatalIfCurrent(noted, errorMessage));
  }

  function pauseInput(): void {
    changeMode(false);
    paused = true;
    generation += 1;
    movement = still();
    inputInFlight = false;
    lastSentMovement = undefined;
  }

  function resetInputSequences(): void {
    lastSentMovement = undefined;
    inputInFlight = false;
    inputSeq = 0;
    modeSeq = 0;
    modeChain = Promise.resolve();
    workMode = undefined;
    movement = still();
  }

  function input(play: PlayCommand): void {
    if (visit === undefined || paused) return;
    movement = play.kind === "input" ? { x: play.movement.x, y: play.movement.y } : still();
    if (play.kind !== "input") changeMode(play.kind === "play");
    if (play.kind === "work") movementStep();
    if (play.kind === "input" && play.action !== undefined && workMode !== true) {
      pendingAction = play.action;
      actionStep();
    }
  }

  async function enter(event: EnterEvent, payload: HostRequest | JoinRequest): Promise<Entered> {
    const request = event === "room:host" ? hostRequestSchema.parse(payload) : joinRequestSchema.parse(payload);
    const answer = enterResultSchema.parse(await sendWithAck(gate, event, request));
    if (disposed) throw new AppError(errorMessages.CONNECTION_LOST);
    if (!answer.ok) throw new AppError(errorMessages[answer.code]);
    visit = answer;
    profiles = new Map();
    resetInputSequences();
    blockedUntil = 0;
    lastActionAt = { melee: -Infinity, stone: -Infinity };
    focused = "focused" in request && request.focused === true;
    pausedByOwner = false;
    paused = focused;
    changeMode(false);
    publishSnapshot();
    startSendLoop();
    return answer;
  }

  async function leave(): Promise<void> {
    pauseInput();
    reconnecting = false;
    resuming = undefined;
    pendingChat = undefined;
    const left = visit;
    visit = undefined;
    stopSendLoop();
    if (left !== undefined) await command("visit:leave", { visitId: left.visitId }, false);
  }

  async function setProfile(update: ProfileChange): Promise<void> {
    if (visit === undefined || disposed || reconnecting) throw new AppError(errorMessages.CONNECTION_LOST);
    const payload = profileUpdateSchema.parse({ ...update, visitId: visit.visitId });
    await command("player:profile", payload, false);
    if (payload.skin !== undefined) lastSkin = payload.skin;
  }

  function hostVisit(): Entered {
    if (disposed || visit?.role !== "host") throw new AppError(errorMessages.UNAUTHORIZED);
    return visit;
  }

  async function setFocused(value: boolean): Promise<void> {
    const { visitId } = hostVisit();
    pauseInput();
    await command("room:focus", { visitId, commandId: crypto.randomUUID(), focused: value }, false);
    if (disposed) return;
    focused = value;
    pausedByOwner = value;
    paused = value;
  }

  async function resume(): Promise<void> {
    const noted = visit;
    if (noted === undefined) return;
    const attempt = {};
    resuming = attempt;
    // A pause while the answer travels (focus mode switched on and off, say) must not drop it:
    // the server has already moved the visit to this connection and replaced its resume token,
    // so the answer is the only way back into the visit.
    const current = () => !disposed && resuming === attempt;
    try {
      const request = { version: 2, visitId: noted.visitId, resumeToken: noted.resumeToken };
      const answer = enterResultSchema.parse(await sendWithAck(gate, "visit:resume", request));
      if (!current()) return;
      if (!answer.ok) {
        if (endingResumeCodes.includes(answer.code)) fatal(errorMessages[answer.code], answer.code);
        else fatal(errorMessages[answer.code]);
        return;
      }
      if (answer.worldId !== noted.worldId || answer.roomId !== noted.roomId || answer.playerId !== noted.playerId) {
        fatal(errorMessages.SESSION_ENDED, "SESSION_ENDED");
        return;
      }
      visit = answer;
      resetInputSequences();
      chatSeq = 0;
      paused = focused || pausedByOwner;
      reconnecting = false;
      changeMode(false);
      publishSnapshot();
      callbacks.onStatus("recovered");
      if (lastSkin !== undefined) await setProfile({ skin: lastSkin });
      // A pause during the wait keeps the loop; only a leave, a new drop or the end stops it.
      if (current()) startSendLoop();
    } catch (error) {
      if (current()) fatal(errorMessage(error));
    } finally {
      if (resuming === attempt) resuming = undefined;
    }
  }

  function onConnect(): void {
    if (disposed) return;
    waitingConnect?.resolve();
    waitingConnect = undefined;
    if (reconnecting && resuming === undefined && visit !== undefined) void resume();
  }

  function onConnectError(error: Error): void {
    if (disposed) return;
    if (waitingConnect !== undefined && !reconnecting) {
      // A refusal is named as the server gave it: a refused session, so that its owner opens a new
      // one instead of offering the same token again; a server at its capacity, so that the user
      // knows to try later rather than to look at their own network.
      const refusal = serverErrorCodeSchema.safeParse(error.message);
      waitingConnect.reject(new AppError(refusal.success ? errorMessages[refusal.data] : unreachableText));
      waitingConnect = undefined;
      return;
    }
    // Refused by the server: the library will not try again.
    if (reconnecting && !socket.active) fatal(errorMessages.CONNECTION_LOST);
  }

  function onDisconnect(reason: Socket.DisconnectReason): void {
    if (disposed) return;
    if (visit === undefined || reason === "io server disconnect") {
      fatal(errorMessages.CONNECTION_LOST);
      return;
    }
    pauseInput();
    features = false;
    modeInFlight = false;
    positionInFlight = undefined;
    chatInFlight = undefined;
    inputInFlight = false;
    resuming = undefined;
    pendingChat = undefined;
    stopSendLoop();
    reconnecting = true;
    callbacks.onStatus("reconnecting");
  }

  function onReconnectFailed(): void {
    fatal(errorMessages.CONNECTION_LOST);
  }

  function onSnapshot(payload: unknown): void {
    if (disposed) return;
    const parsed = worldSnapshotSchema.safeParse(payload);
    if (!parsed.success) {
      fatal(badSnapshotText);
      return;
    }
    const snapshot = parsed.data;
    if (reconnecting || visit === undefined) return;
    if (snapshot.worldId !== visit.worldId || snapshot.roomId !== visit.roomId) return;
    if (snapshot.world.tick < visit.snapshot.world.tick) return;
    visit = { ...visit, snapshot };
    publishSnapshot();
  }

  function onFeatures(payload: unknown): void {
    if (disposed || !serverFeaturesSchema.safeParse(payload).success) return;
    features = true;
    if (visit === undefined || reconnecting) return;
    changeMode(false);
    // Published again so that the owner learns the player can now be placed.
    publishSnapshot();
  }

  function onProfiles(payload: unknown): void {
    if (disposed) return;
    const parsed = roomProfilesSchema.safeParse(payload);
    if (!parsed.success || visit === undefined) return;
    if (parsed.data.worldId !== visit.worldId || parsed.data.roomId !== visit.roomId) return;
    profiles = new Map(parsed.data.profiles.map(({ playerId, skin }) => [playerId, skin]));
    publishSnapshot();
  }

  // The event names no room: one sent for a visit just left must not end the next one, and
  // without a visit there is nothing for it to close.
  function onRoomClosed(payload: unknown): void {
    if (disposed || visit === undefined) return;
    const parsed = errorResultSchema.safeParse(payload);
    const code = parsed.success ? parsed.data.code : "SESSION_ENDED";
    fatal(errorMessages[code], code);
  }

  socket.on("connect", onConnect);
  socket.on("connect_error", onConnectError);
  socket.on("disconnect", onDisconnect);
  socket.on("world:snapshot", onSnapshot);
  socket.on("server:features", onFeatures);
  socket.on("room:profiles", onProfiles);
  socket.on("room:closed", onRoomClosed);
  socket.io.on("reconnect_failed", onReconnectFailed);

  function dispose(): void {
    if (disposed) return;
    disposed = true;
    pendingChat = undefined;
    visit = undefined;
    waitingConnect?.reject(new AppError(cancelledText));
    waitingConnect = undefined;
    stopSendLoop();
    socket.off();
    socket.io.off("reconnect_failed", onReconnectFailed);
    socket.disconnect();
  }

  return {
    connect: () =>
      new Promise<void>((resolve, reject) => {
        if (disposed) {
          reject(new AppError(cancelledText));
          return;
        }
        waitingConnect = { resolve, reject };
        socket.connect();
      }),
    enter,
    input,
    leave,
    playerId: () => visit?.playerId,
    canPlace: () => features,
    place: (position) => {
      if (!features || workMode !== true || paused || reconnecting) return;
      if (!Number.isFinite(position.x) || !Number.isFinite(position.y)) return;
      pendingPosition = { x: position.x, y: position.y };
    },
    chat: (current, previous) => {
      if (disposed || visit === undefined || reconnecting || !socket.connected) return;
      pendingChat = { current: cutChatText(current), previous: cutChatText(previous) };
    },
    pauseInput: () => {
      pausedByOwner = true;
      pauseInput();
    },
    resumeInput: () => {
      pausedByOwner = false;
      paused = focused || reconnecting;
      movement = still();
      lastSentMovement = undefined;
    },
    setProfile,
    setFocused,
    kick: async (targetPlayerId) => {
      const { visitId } = hostVisit();
      await command("visit:kick", { visitId, commandId: crypto.randomUUID(), targetPlayerId }, false);
    },
    clearVisitors: async () => {
      const { visitId } = hostVisit();
      await command("visit:clear", { visitId, commandId: crypto.randomUUID() }, false);
    },
    dispose,
  };
}
