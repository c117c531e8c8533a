import type { Socket } from "socket.io-client";
import type { Unsubscribe } from "../../../host/hostGlobal";
import type { NetworkStateRecordInput } from "../../../host/networkState";
import { createRequestJson } from "../../../net/requestJson";
import { createRestClient } from "../../../net/restClient";
import { createRoomClientOn, type EnterEvent, type RoomClient } from "../../../net/roomClient";
import { openRoomSocket } from "../../../net/roomSocket";
import type { GameServerProcess } from "../../../net/testing/gameServerProcess";
import { readDeviceCredential, writeDeviceCredential } from "../../deviceCredential";
import { createRoomSession, type RoomSessionServices } from "../roomSession";
import { checkStoredCredentialMap } from "../../deviceCredential";

export type CallCounts = { register: number; open: number; clients: number };

// One controller against the test server, with the host's side recorded: what it published,
// which rooms its clients entered, what their sockets sent, which tokens they offered on
// connecting and which leaves they sent. The credential goes through the page's own credential
// code, into whatever host the test installed; a test's own REST client is counted the same way.
export function harness(server: GameServerProcess, overrides: Partial<RoomSessionServices> = {}) {
  const rest = overrides.rest ?? createRestClient(createRequestJson(server.origin));
  const counts: CallCounts = { register: 0, open: 0, clients: 0 };
  const published: NetworkStateRecordInput[] = [];
  const invites: (string | null)[] = [];
  const entered: { event: EnterEvent; payload: unknown }[] = [];
  const order: string[] = [];
  // The page's clock: the wall clock until a test sets it, and then where the test sets it.
  const clock: { nowMs?: number } = {};
  const deepLinks: ((url: string) => void)[] = [];
  const focusWrites: boolean[] = [];
  const sent: { event: string; payload: unknown }[] = [];
  const offered: string[] = [];
  const socketPreparers: ((socket: Socket) => void)[] = [];
  const none: Unsubscribe = () => Promise.resolve();

  const recordingClient = (client: RoomClient): RoomClient => ({
    ...client,
    enter: (event, payload) => {
      entered.push({ event, payload });
      return client.enter(event, payload);
    },
    leave: () => {
      order.push("leave");
      return client.leave();
    },
  });

  const services: RoomSessionServices = {
    origin: server.origin,
    readCredential: readDeviceCredential,
    checkCredentialMap: checkStoredCredentialMap,
    writeCredential: writeDeviceCredential,
    createClient: (accessToken, onSnapshot, onFatal, onStatus) => {
      counts.clients += 1;
      const socket = openRoomSocket(server.origin, () => {
        const token = accessToken();
        offered.push(token);
        return token;
      });
      socket.onAnyOutgoing((event: string, payload: unknown) => sent.push({ event, payload }));
      for (const prepare of socketPreparers) prepare(socket);
      return recordingClient(createRoomClientOn(socket, { onSnapshot, onFatal, onStatus }));
    },
    fetchBounds: () => Promise.resolve({ width: 1920, height: 1080 }),
    publishNetworkState: (record) => {
      published.push(record);
      order.push(`publish ${record.mode}`);
      return Promise.resolve();
    },
    publishInvite: (link) => {
      invites.push(link);
      return Promise.resolve();
    },
    readFocusMode: () => Promise.resolve(false),
    setFocusMode: (focused) => {
      focusWrites.push(focused);
      return Promise.resolve();
    },
    onFocusChanged: () => Promise.resolve(none),
    subscribeDeepLinks: (onUrl) => {
      deepLinks.push(onUrl);
      return Promise.resolve(none);
    },
    onChatRequest: () => Promise.resolve(none),
    onChatDraft: () => Promise.resolve(none),
    openChatEditor: () => Promise.resolve(),
    onCharacterPlace: () => Promise.resolve(none),
    readSkin: () => "mint",
    writeSkin: () => undefined,
    now: () => clock.nowMs ?? Date.now(),
    ...overrides,
    rest: {
      ...rest,
      registerDevice: (nickname, signal) => {
        counts.register += 1;
        return rest.registerDevice(nickname, signal);
      },
      openDeviceSession: (credential, signal) => {
        counts.open += 1;
        return rest.openDeviceSession(credential, signal);
      },
    },
  };
  const session = createRoomSession(services);
  return {
    services,
    session,
    counts,
    published,
    invites,
    entered,
    order,
    clock,
    focusWrites,
    sent,
    offered,
    // Runs on every socket opened from now on, before its client uses it.
    onSocket: (prepare: (socket: Socket) => void) => socketPreparers.push(prepare),
    deepLink: (url: string) => {
      for (const deliver of deepLinks) deliver(url);
    },
    phase: () => session.getState().view.phase,
  };
}
