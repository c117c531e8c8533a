import type { LocalCommand } from "../../game/localCommand";
import type { Bounds, Vec2 } from "../../game/records";
import type { SkinId } from "../../game/skinId";
import type { RoomMember, WorldSnapshot } from "../../game/snapshot";
import type { Unsubscribe } from "../../host/hostGlobal";
import type { NetworkStateRecordInput } from "../../host/networkState";
import { AppError, errorMessage } from "../../net/appError";
import type { DeviceCredential, DeviceSession, RoomInvite } from "../../net/deviceRecords";
import type { RestClient } from "../../net/restClient";
import type { RoomClient, RoomStatus } from "../../net/roomClient";
import type { AccessTokenSource } from "../../net/roomSocket";
import { needsRenewal } from "../../net/sessionRenewal";
import { errorMessages, type ServerErrorCode } from "../../net/serverErrorCode";
import { characterRoster } from "../../renderer/roster";
import { traceMark } from "../../scene/trace";
import { nicknameSchema } from "../../game/valueKinds";
import { parseInviteLink } from "../invite/inviteLink";

export type RoomPhase = "local" | "connecting" | "host" | "guest" | "reconnecting" | "error";
export type RoomView = {
  readonly phase: RoomPhase;
  readonly members: readonly RoomMember[];
  readonly notice?: string;
  readonly error?: string;
};
type Role = "host" | "guest";

export const hostOfflineNotice = "친구가 공간을 닫았어요.";
export const returnFailedPrefix = "이전 공간으로 돌아가지 못했어요. ";
export const chatOpenFailedText = "채팅 입력창을 열지 못했어요. 플레이 모드에서 / 키를 다시 눌러 주세요.";
export const nicknameRuleText = "닉네임을 1~24자로 입력해 주세요.";
export const connectFirstText = "먼저 내 공간을 연결해 주세요.";

// Everything the controller reaches outside itself, so the same controller runs against the
// host and the game server or against test stand-ins.
export type RoomSessionServices = {
  readonly origin: string;
  readonly rest: RestClient;
  readonly readCredential: (origin: string) => Promise<DeviceCredential | undefined>;
  readonly checkCredentialMap: () => Promise<void>;
  readonly writeCredential: (origin: string, credential: DeviceCredential) => Promise<void>;
  readonly createClient: (
    accessToken: AccessTokenSource,
    onSnapshot: (snapshot: WorldSnapshot) => void,
    onFatal: (message: string, code?: ServerErrorCode) => void,
    onStatus: (status: RoomStatus) => void,
  ) => RoomClient;
  readonly fetchBounds: () => Promise<Bounds>;
  readonly publishNetworkState: (record: NetworkStateRecordInput) => Promise<void>;
  readonly publishInvite: (link: string | null) => Promise<void>;
  readonly readFocusMode: () => Promise<boolean>;
  readonly setFocusMode: (focused: boolean) => Promise<void>;
  readonly onFocusChanged: (handler: (focused: boolean) => void) => Promise<Unsubscribe>;
  readonly subscribeDeepLinks: (onUrl: (url: string) => void) => Promise<Unsubscribe>;
  readonly onChatRequest: (handler: () => void) => Promise<Unsubscribe>;
  readonly onChatDraft: (handler: (current: string, previous: string) => void) => Promise<Unsubscribe>;
  readonly openChatEditor: (position: Vec2, bounds: Bounds) => Promise<void>;
  readonly onCharacterPlace: (handler: (position: Vec2) => void) => Promise<Unsubscribe>;
  readonly readSkin: () => SkinId;
  readonly writeSkin: (skin: SkinId) => void;
  readonly now: () => number;
};

// What the hook re-renders from; a new object after every change.
export type RoomSessionState = {
  readonly view: RoomView;
  readonly focused: boolean;
  readonly ready: boolean;
  readonly skin: SkinId;
  readonly savedNickname: string | undefined;
  readonly deviceId: string | undefined;
  readonly session: DeviceSession | undefined;
  // The last link created, whether by the user or right after connecting; none once revoked.
  readonly invite: RoomInvite | undefined;
};

export type StartOptions = { readonly nickname?: string; readonly edited?: boolean };

const abortedError = (): Error => new DOMException("The start was cancelled.", "AbortError");

// Rejects as soon as the signal aborts, so a cancelled start never waits on a stalled server.
function untilAborted<T>(work: Promise<T>, signal: AbortSignal): Promise<T> {
  if (signal.aborted) return Promise.reject(abortedError());
  return new Promise<T>((resolve, reject) => {
    const onAbort = () => reject(abortedError());
    signal.addEventListener("abort", onAbort, { once: true });
    work.then(resolve, reject).finally(() => signal.removeEventListener("abort", onAbort));
  });
}

export type RoomSession = ReturnType<typeof createRoomSession>;

export function createRoomSession(services: RoomSessionServices) {
  let client: RoomClient | undefined;
  let lastSnapshot: WorldSnapshot | undefined;
  const snapshotListeners = new Set<(snapshot: WorldSnapshot) => void>();
  const changeListeners = new Set<() => void>();
  let session: DeviceSession | undefined;
  let role: Role = "host";
  let visitToken: string | undefined;
  let returnToken: string | undefined;
  let queuedToken: string | undefined;
  let runningStart: Promise<void> | undefined;
  let runningDisconnect: Promise<void> | undefined;
  // The last enter sent; a cancel cannot call it back, so the disconnect waits for its answer.
  let entering: Promise<unknown> | undefined;
  let abort: AbortController | undefined;
  let focusChain: Promise<void> = Promise.resolve();
  let lastInvite: RoomInvite | undefined;
  let mounted = false;
  let mounts = 0;
  // Aborted at unmount, so that a renewal answered after it keeps no session.
  let lifetime = new AbortController();
  const subscriptions: Unsubscribe[] = [];
  let state: RoomSessionState = {
    view: { phase: "local", members: [] },
    focused: false,
    ready: false,
    skin: services.readSkin(),
    savedNickname: undefined,
    deviceId: undefined,
    session: undefined,
    invite: undefined,
  };

  function change(next: Partial<RoomSessionState>): void {
    state = { ...state, ...next };
    for (const listener of changeListeners) listener();
  }
  const setView = (view: RoomView): void => change({ view });
  const ignoringCallbacks = (): boolean => !mounted || runningDisconnect !== undefined || abort?.signal.aborted === true;

  function defaultNickname(): string {
    return state.savedNickname ?? characterRoster[state.skin].name;
  }

  // The held session unless it needs renewal, else one opened with the stored credential. Only a
  // start, which names the nickname, registers the device when none is stored: a link is made and
  // withdrawn for the device that began the room.
  async function ensureSession(signal: AbortSignal, nickname?: string): Promise<DeviceSession> {
    if (session !== undefined && !needsRenewal(session, services.now())) return session;
    const credential = await services.readCredential(services.origin);
    if (signal.aborted) throw abortedError();
    let opened: DeviceSession;
    if (credential !== undefined) {
      opened = await services.rest.openDeviceSession(credential, signal);
    } else if (nickname === undefined) {
      throw new AppError(errorMessages.UNAUTHORIZED);
    } else {
      await services.checkCredentialMap();
      const registration = await services.rest.registerDevice(nickname, signal);
      await services.writeCredential(services.origin, {
        deviceId: registration.deviceId,
        secret: registration.secret,
      });
      opened = {
        deviceId: registration.deviceId,
        accessToken: registration.accessToken,
        expiresAt: registration.expiresAt,
      };
    }
    if (signal.aborted) throw abortedError();
    session = opened;
    change({ session: opened, deviceId: opened.deviceId });
    return opened;
  }

  // Every attempt offers the session held, from memory: the one the start has just made sure of,
  // or one a link's renewal has opened since. A reconnection an hour into a visit asks for no new
  // one: the server lets the token that lapsed meanwhile back into the visit, and nothing else,
  // so the way back spends nothing of the budgets the others on its address share.
  function openClient(ensured: DeviceSession): RoomClient {
    const accessToken: AccessTokenSource = () => (session ?? ensured).accessToken;
    return services.createClient(accessToken, onSnapshot, onFatal, onStatus);
  }

  // A host may share or withdraw its link an hour into its room, past the session it began with.
  // Neither request can be cancelled; its renewal ends with the page.
  function heldSessionRenewed(): Promise<DeviceSession> {
    return ensureSession(lifetime.signal);
  }

  function publish(record: NetworkStateRecordInput): void {
    services.publishNetworkState(record).catch((failure: unknown) => fail(failure));
  }

  function onSnapshot(snapshot: WorldSnapshot): void {
    if (ignoringCallbacks()) return;
    traceMark("snapshot", snapshot.world.tick);
    const own = snapshot.members.find((member) => member.playerId === state.deviceId);
    if (own !== undefined && own.nickname !== state.savedNickname) change({ savedNickname: own.nickname });
    lastSnapshot = snapshot;
    for (const listener of snapshotListeners) listener(snapshot);
    if (JSON.stringify(snapshot.members) !== JSON.stringify(state.view.members)) {
      setView({ ...state.view, members: snapshot.members });
    }
    const playerId = client?.canPlace() === true ? client.playerId() : undefined;
    publish({ mode: role, snapshot, ...(playerId === undefined ? {} : { playerId }) });
  }

  function onFatal(message: string, code?: ServerErrorCode): void {
    if (code === undefined) fail(new AppError(message));
    else fail(undefined, code === "HOST_OFFLINE" ? hostOfflineNotice : message);
  }

  function onStatus(status: RoomStatus): void {
    if (ignoringCallbacks()) return;
    if (status !== "reconnecting") {
      setView({ ...state.view, phase: role });
      return;
    }
    setView({ ...state.view, phase: "reconnecting" });
    // The chat lines of the dropped connection would hang over the characters until it returns.
    const quiet = lastSnapshot === undefined ? null : { ...lastSnapshot, chats: [] };
    if (quiet !== null) {
      lastSnapshot = quiet;
      for (const listener of snapshotListeners) listener(quiet);
    }
    publish({ mode: "recovering", snapshot: quiet, ...(session === undefined ? {} : { playerId: session.deviceId }) });
  }

  function fail(failure: unknown, notice?: string): void {
    if (!mounted || runningDisconnect !== undefined || abort?.signal.aborted === true) return;
    client?.dispose();
    client = undefined;
    if (notice === undefined && !(failure instanceof AppError)) console.error("공간 연결 처리 실패", failure);
    reset(
      notice === undefined
        ? { phase: "error", error: errorMessage(failure), members: [] }
        : { phase: "local", notice, members: [] },
    ).catch((resetFailure: unknown) => console.error("연결 상태 정리 실패", resetFailure));
  }

  async function reset(view: RoomView): Promise<void> {
    lastSnapshot = undefined;
    setView(view);
    await Promise.all([services.publishInvite(null), services.publishNetworkState({ mode: "local", snapshot: null })]);
  }

  async function runStart(token: string | undefined, nickname: string, edited: boolean, signal: AbortSignal) {
    try {
      setView({ phase: "connecting", members: [] });
      if (client !== undefined) {
        const leaving = client;
        try {
          await untilAborted(leaving.leave(), signal);
        } catch (failure) {
          if (!signal.aborted) {
            leaving.dispose();
            client = undefined;
          }
          throw failure;
        }
        // The next room is entered on a fresh connection, as a newcomer's: one the server let in
        // past its limits for the visit just left closes once the leave is answered.
        leaving.dispose();
        client = undefined;
      }
      await untilAborted(services.publishInvite(null), signal);
      const current = await untilAborted(ensureSession(signal, nickname), signal);
      if (!mounted) return;
      role = token === undefined ? "host" : "guest";
      const own = openClient(current);
      client = own;
      await untilAborted(own.connect(), signal);
      let enter: ReturnType<RoomClient["enter"]>;
      if (token === undefined) {
        const bounds = await untilAborted(services.fetchBounds(), signal);
        enter = own.enter("room:host", { version: 2, bounds, focused: state.focused });
      } else {
        enter = own.enter("visit:join", { version: 2, token });
      }
      entering = enter;
      const entered = await untilAborted(enter, signal);
      visitToken = token;
      await untilAborted(own.setProfile(edited ? { skin: state.skin, nickname } : { skin: state.skin }), signal);
      if (!mounted) return;
      setView({ ...state.view, phase: entered.role });
      if (entered.role === "host" && lastInvite !== undefined && lastInvite.expiresAt > services.now()) {
        await untilAborted(services.publishInvite(lastInvite.link), signal);
      }
    } catch (failure) {
      if (signal.aborted) return;
      // A session the server refused must not be offered again; any other failure keeps it,
      // so the next start and the invite requests go on without asking for a new one.
      if (errorMessage(failure) === errorMessages.UNAUTHORIZED) {
        session = undefined;
        change({ session: undefined });
      }
      fail(failure);
      throw failure;
    }
  }

  async function start(token?: string, options: StartOptions = {}): Promise<void> {
    if (runningDisconnect !== undefined) {
      await runningDisconnect;
      if (!mounted) return;
    }
    if (token !== undefined && state.focused) throw new AppError(errorMessages.ROOM_UNAVAILABLE);
    if (runningStart !== undefined) {
      if (token !== undefined) queuedToken = token;
      return runningStart;
    }
    const handle = new AbortController();
    abort = handle;
    const nickname = options.nickname ?? defaultNickname();
    const run = runStart(token, nickname, options.edited ?? false, handle.signal).finally(() => {
      runningStart = undefined;
      if (!handle.signal.aborted && abort === handle) abort = undefined;
      const next = queuedToken;
      queuedToken = undefined;
      if (next !== undefined && mounted && !handle.signal.aborted && next !== token) {
        // The failure step has already shown a failed run; nobody else waits for this one.
        start(next).catch(() => undefined);
      }
    });
    runningStart = run;
    return run;
  }

  async function afterConnect(): Promise<void> {
    const expired = lastInvite === undefined || lastInvite.expiresAt <= services.now();
    if (runningDisconnect === undefined && abort?.signal.aborted !== true && role === "host" && client && expired) {
      await invite();
    }
  }

  async function connect(options: StartOptions): Promise<void> {
    await start(undefined, options);
    await afterConnect();
  }

  async function join(link: string, options: StartOptions): Promise<void> {
    let token: string;
    try {
      token = parseInviteLink(link, services.origin);
    } catch {
      throw new AppError(errorMessages.INVALID_INVITE);
    }
    await start(token, options);
  }

  async function returning(): Promise<void> {
    returnToken = undefined;
    try {
      await start();
    } catch (failure) {
      fail(failure);
      throw failure;
    }
  }

  async function invite(): Promise<RoomInvite> {
    if (session === undefined) throw new AppError(connectFirstText);
    const created = await services.rest.createInvite(await heldSessionRenewed());
    lastInvite = created;
    change({ invite: created });
    if (mounted && runningDisconnect === undefined && role === "host" && client !== undefined) {
      await services.publishInvite(created.link);
    }
    return created;
  }

  async function revoke(): Promise<void> {
    if (session === undefined) throw new AppError(errorMessages.UNAUTHORIZED);
    await services.rest.revokeInvite(await heldSessionRenewed());
    lastInvite = undefined;
    change({ invite: undefined });
    await services.publishInvite(null);
  }

  function connectedClient(): RoomClient {
    if (client === undefined) throw new AppError(errorMessages.CONNECTION_LOST);
    return client;
  }

  async function profile(change_: { nickname?: string; skin?: SkinId }): Promise<void> {
    let nickname: string | undefined;
    if (change_.nickname !== undefined) {
      const parsed = nicknameSchema.safeParse(change_.nickname.trim());
      if (!parsed.success) throw new AppError(nicknameRuleText);
      nickname = parsed.data;
    }
    if (client !== undefined) {
      await client.setProfile({
        ...(change_.skin === undefined ? {} : { skin: change_.skin }),
        ...(nickname === undefined ? {} : { nickname }),
      });
    }
    if (change_.skin !== undefined) {
      services.writeSkin(change_.skin);
      change({ skin: change_.skin });
    }
  }

  function focusStep(focused: boolean): Promise<void> {
    if (focused === state.focused) return focusChain;
    change({ focused });
    if (focused) client?.pauseInput();
    const step = async (): Promise<void> => {
      await runningStart?.catch(() => undefined);
      if (!mounted || state.focused !== focused || client === undefined) return;
      if (role === "guest") {
        if (focused) {
          returnToken = visitToken;
          await start();
        } else {
          client.resumeInput();
        }
        return;
      }
      await client.setFocused(focused);
      // Switched again meanwhile: the way back belongs to the later switch, not to this one.
      if (!mounted || state.focused !== focused) return;
      if (focused || returnToken === undefined) return;
      const token = returnToken;
      returnToken = undefined;
      try {
        await start(token);
      } catch (failure) {
        if (!mounted) return;
        await start();
        setView({ ...state.view, error: returnFailedPrefix + errorMessage(failure) });
      }
    };
    const next = focusChain.catch(() => undefined).then(step);
    focusChain = next;
    return next;
  }

  async function focus(focused: boolean): Promise<void> {
    try {
      await services.setFocusMode(focused);
      await focusStep(focused);
    } catch (failure) {
      fail(failure);
      throw failure;
    }
  }

  function disconnect(): Promise<void> {
    if (runningDisconnect !== undefined) return runningDisconnect;
    abort?.abort();
    queuedToken = undefined;
    returnToken = undefined;
    visitToken = undefined;
    const settled = runningStart?.catch(() => undefined) ?? Promise.resolve();
    const run = settled.then(async () => {
      // A visit the server opens after the cancel is left at once, not left waiting for a resume.
      await entering?.catch(() => undefined);
      entering = undefined;
      const leaving = client;
      client = undefined;
      if (leaving !== undefined) {
        try {
          await leaving.leave();
        } catch (failure) {
          console.error("공간 연결 해제 확인 실패", failure);
        }
        leaving.dispose();
      }
      abort = undefined;
      await reset({ phase: "local", members: [] });
    });
    runningDisconnect = run;
    return run.finally(() => {
      runningDisconnect = undefined;
    });
  }

  function input(command: LocalCommand): void {
    if (runningDisconnect !== undefined || client === undefined || command === "stop") return;
    client.input(command);
  }

  function subscribe(listener: (snapshot: WorldSnapshot) => void): () => void {
    snapshotListeners.add(listener);
    if (lastSnapshot !== undefined) listener(lastSnapshot);
    return () => snapshotListeners.delete(listener);
  }

  function openChat(): void {
    const playerId = client?.playerId();
    const player = lastSnapshot?.world.players.find((candidate) => candidate.id === playerId);
    if (lastSnapshot === undefined || player === undefined) return;
    services
      .openChatEditor(player.position, lastSnapshot.world.bounds)
      .catch(() => setView({ ...state.view, error: chatOpenFailedText }));
  }

  // A strict-mode remount starts a new sequence; the old one must not go on subscribing.
  async function mountSequence(mounting: number): Promise<void> {
    const current = () => mounted && mounting === mounts;
    const keep = async (subscription: Promise<Unsubscribe>): Promise<void> => {
      const unsubscribe = await subscription;
      if (current()) subscriptions.push(unsubscribe);
      else void unsubscribe();
    };
    let heard = false;
    await keep(services.onChatRequest(openChat));
    await keep(services.onChatDraft((current, previous) => client?.chat(current, previous)));
    await keep(services.onCharacterPlace((position) => client?.place(position)));
    await keep(
      services.onFocusChanged((value) => {
        heard = true;
        focus(value).catch(() => undefined);
      }),
    );
    if (!current()) return;
    const read = await services.readFocusMode();
    if (!current()) return;
    change({ ...(heard ? {} : { focused: read }), ready: true });
    await keep(
      services.subscribeDeepLinks((url) => {
        let token: string;
        try {
          token = parseInviteLink(url, services.origin);
        } catch {
          setView({ ...state.view, error: errorMessages.INVALID_INVITE });
          return;
        }
        start(token).catch((failure: unknown) => {
          if (state.focused) setView({ ...state.view, error: errorMessage(failure) });
        });
      }),
    );
  }

  function mount(): void {
    mounted = true;
    lifetime = new AbortController();
    mounts += 1;
    mountSequence(mounts).catch((failure: unknown) => fail(failure));
  }

  function unmount(): void {
    mounted = false;
    lifetime.abort();
    abort?.abort();
    for (const unsubscribe of subscriptions.splice(0)) void unsubscribe();
    client?.dispose();
    client = undefined;
    session = undefined;
    lastSnapshot = undefined;
    snapshotListeners.clear();
    change({ session: undefined, ready: false });
  }

  return {
    getState: () => state,
    onChange: (listener: () => void) => {
      changeListeners.add(listener);
      return () => changeListeners.delete(listener);
    },
    self: () => state.view.members.find((member) => member.playerId === state.deviceId),
    nickname: defaultNickname,
    connect,
    join,
    returning,
    invite,
    revoke,
    kick: (playerId: string) => connectedClient().kick(playerId),
    clearVisitors: () => connectedClient().clearVisitors(),
    profile,
    focus,
    disconnect,
    input,
    subscribe,
    mount,
    unmount,
  };
}
