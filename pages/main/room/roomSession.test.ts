import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import type { FakeHost } from "../../host/fakeHost";
import { useFakeHost } from "../../host/testing/useFakeHost";
import { AppError } from "../../net/appError";
import type { Entered } from "../../net/realtimeRecords";
import { createRequestJson } from "../../net/requestJson";
import { createRestClient } from "../../net/restClient";
import { errorMessages } from "../../net/serverErrorCode";
import { startGameServerProcess, type GameServerProcess } from "../../net/testing/gameServerProcess";
import { holdAnswers, type HeldAnswers } from "../../net/testing/heldAnswers";
import { probeRoomClient, waitFor, type RoomClientProbe } from "../../net/testing/roomClientProbe";
import { hostOfflineNotice, nicknameRuleText, type RoomPhase } from "./roomSession";
import { harness } from "./testing/roomSessionHarness";

const installFakeHost = useFakeHost();
let server: GameServerProcess;
const cleanups: (() => void)[] = [];

beforeAll(async () => {
  server = await startGameServerProcess();
}, 60_000);
afterAll(() => server.stop());
afterEach(() => {
  for (const cleanup of cleanups.splice(0)) cleanup();
});

// A host whose credential store keeps what the page writes, as the real store does.
function hostStoring(stored: string | null = null): { fake: FakeHost; store: { text: string | null } } {
  const fake = installFakeHost();
  const store = { text: stored };
  fake.answer("credential_read", () => store.text);
  fake.answer("credential_write", (args) => {
    store.text = args["credential"] as string;
    return null;
  });
  return { fake, store };
}

function mounted(overrides?: Parameters<typeof harness>[1]) {
  const run = harness(server, overrides);
  run.session.mount();
  cleanups.push(() => run.session.unmount());
  return run;
}

const phaseIs = (run: ReturnType<typeof harness>, phase: RoomPhase) => () => (run.phase() === phase ? true : undefined);
const ready = (run: ReturnType<typeof harness>) => () => (run.session.getState().ready ? true : undefined);

// Another player hosting their own room, and a link to visit it.
async function friendHosting(nickname = "친구"): Promise<{ probe: RoomClientProbe; link: string }> {
  const probe = await probeRoomClient(server, nickname);
  cleanups.push(() => probe.client.dispose());
  await probe.client.enter("room:host", { version: 2, bounds: { width: 1280, height: 720 } });
  const token = await server.inviteToken(probe.accessToken);
  return { probe, link: `${server.origin}/join/${token}` };
}

describe("the device session", () => {
  it("registers on the first run and opens a session with the stored credential on the next", async () => {
    const { store } = hostStoring();
    const first = mounted();
    await first.session.connect({ nickname: "하나", edited: false });
    expect(first.counts).toMatchObject({ register: 1, open: 0 });
    const deviceId = first.session.getState().deviceId;
    expect(JSON.parse(store.text ?? "{}")).toEqual({ [server.origin]: { deviceId, secret: expect.any(String) } });
    first.session.unmount();

    const second = mounted();
    await second.session.connect({ nickname: "하나", edited: false });
    expect(second.counts).toMatchObject({ register: 0, open: 1 });
    expect(second.session.getState().deviceId).toBe(deviceId);
    expect(second.phase()).toBe("host");
  });

  it.each([
    { leftMs: 61_000, opens: 0 },
    { leftMs: 59_000, opens: 1 },
  ])("with $leftMs ms left a new start opens $opens sessions, on a connection of its own", async ({ leftMs, opens }) => {
    hostStoring();
    const run = mounted();
    await run.session.connect({ nickname: "하나", edited: false });
    const expiresAt = run.session.getState().session?.expiresAt ?? 0;
    run.clock.nowMs = expiresAt - leftMs;
    await run.session.returning();
    expect(run.counts).toMatchObject({ register: 1, open: opens, clients: 2 });
    expect(run.phase()).toBe("host");
  });

  it("never registers again when the server refuses the stored credential", async () => {
    const { store } = hostStoring();
    const first = mounted();
    await first.session.connect({ nickname: "하나", edited: false });
    first.session.unmount();
    const stored = JSON.parse(store.text ?? "{}") as Record<string, { deviceId: string; secret: string }>;
    const own = stored[server.origin];
    store.text = JSON.stringify({ [server.origin]: { ...own, secret: "B".repeat(43) } });

    const second = mounted();
    await expect(second.session.connect({ nickname: "하나", edited: false })).rejects.toBeInstanceOf(AppError);
    expect(second.counts).toMatchObject({ register: 0, open: 1 });
    expect(second.phase()).toBe("error");
  });

  it("says the keyring is missing or locked when the host cannot protect the new credential", async () => {
    const { fake, store } = hostStoring();
    fake.answer("credential_write", () => {
      throw "CREDENTIAL_PROTECTION_FAILED";
    });
    const run = mounted();
    await expect(run.session.connect({ nickname: "하나", edited: false })).rejects.toBeInstanceOf(AppError);
    expect(run.counts.register).toBe(1);
    expect(store.text).toBeNull();
    expect(run.session.getState().view).toMatchObject({
      phase: "error",
      error: "이 컴퓨터의 키링(Secret Service)이 없거나 잠겨 있어 연결 정보를 저장하지 못했어요.",
    });
  });

  it("refuses to register while another origin's stored entry is damaged", async () => {
    const { store } = hostStoring(JSON.stringify({ "https://other.example": { deviceId: "x", secret: "y" } }));
    const run = mounted();
    await expect(run.session.connect({ nickname: "하나", edited: false })).rejects.toThrow();
    expect(run.counts.register).toBe(0);
    expect(store.text).toContain("other.example");
    expect(run.session.getState().view).toMatchObject({ phase: "error", error: errorMessages.INTERNAL_ERROR });
  });

  it("keeps the session after a start failed for another reason, for the link and the next start", async () => {
    hostStoring();
    const run = mounted();
    await run.session.connect({ nickname: "하나", edited: false });
    const { probe, link } = await friendHosting();
    // A new link replaces the one the user is about to follow.
    await server.inviteToken(probe.accessToken);
    await expect(run.session.join(link, {})).rejects.toThrow(errorMessages.INVALID_INVITE);
    await expect(run.session.invite()).resolves.toMatchObject({ link: expect.any(String) });
    await run.session.returning();
    expect(run.counts).toMatchObject({ register: 1, open: 0 });
    expect(run.phase()).toBe("host");
  });

  it("drops a session the server refuses, so the next start opens a new one", async () => {
    hostStoring();
    const rest = createRestClient(createRequestJson(server.origin));
    const run = mounted({
      rest: {
        ...rest,
        // Registered for real, but handed a token the server never issued.
        registerDevice: async (nickname, signal) => ({
          ...(await rest.registerDevice(nickname, signal)),
          accessToken: "unknown.token.1",
        }),
      },
    });
    await expect(run.session.connect({ nickname: "하나", edited: false })).rejects.toThrow(errorMessages.UNAUTHORIZED);
    expect(run.session.getState().session).toBeUndefined();
    await run.session.returning();
    expect(run.counts).toMatchObject({ register: 1, open: 1 });
    expect(run.phase()).toBe("host");
  });
});

describe("starting rooms", () => {
  it("hosts with the screen size and focus value and sends the nickname only when edited", async () => {
    hostStoring();
    const run = mounted();
    await run.session.connect({ nickname: "하나", edited: false });
    expect(run.entered).toEqual([
      { event: "room:host", payload: { version: 2, bounds: { width: 1920, height: 1080 }, focused: false } },
    ]);
    await waitFor(() => run.invites.find((link) => link !== null));
    await waitFor(() => run.session.self());
    expect(run.session.self()?.nickname).toBe("하나");
    await run.session.connect({ nickname: "둘", edited: true });
    await waitFor(() => (run.session.self()?.nickname === "둘" ? true : undefined));
    expect(run.session.getState().savedNickname).toBe("둘");
  });

  it("creates a link once connected, publishes it, and withdraws it on revoke", async () => {
    hostStoring();
    const run = mounted();
    await run.session.connect({ nickname: "하나", edited: false });
    const link = run.session.getState().invite?.link;
    expect(link).toMatch(new RegExp(`^${server.origin}/join/`));
    expect(run.invites.at(-1)).toBe(link);
    await run.session.returning();
    expect(run.session.getState().invite?.link).toBe(link);
    expect(run.invites.slice(-2)).toEqual([null, link]);
    await run.session.revoke();
    expect(run.session.getState().invite).toBeUndefined();
    expect(run.invites.at(-1)).toBeNull();
  });

  it("runs only the latest of two deep links that arrive during one start", async () => {
    hostStoring();
    const run = mounted();
    const first = await friendHosting("첫째");
    const second = await friendHosting("둘째");
    await waitFor(ready(run));
    const hosting = run.session.connect({ nickname: "하나", edited: false });
    run.deepLink(first.link);
    run.deepLink(second.link);
    await hosting;
    await waitFor(phaseIs(run, "guest"));
    const joins = run.entered.filter(({ event }) => event === "visit:join");
    expect(joins).toEqual([{ event: "visit:join", payload: { version: 2, token: second.link.split("/").pop() } }]);
  });

  it("refuses a deep link while focused and keeps the room", async () => {
    hostStoring();
    const run = mounted({ readFocusMode: () => Promise.resolve(true) });
    await waitFor(ready(run));
    await run.session.connect({ nickname: "하나", edited: false });
    const { link } = await friendHosting();
    run.deepLink(link);
    await waitFor(() => run.session.getState().view.error);
    expect(run.session.getState().view).toMatchObject({ phase: "host", error: errorMessages.ROOM_UNAVAILABLE });
  });

  it("rejects invalid nicknames before sending anything", async () => {
    hostStoring();
    const run = mounted();
    for (const nickname of ["가".repeat(25), "   "]) {
      await expect(run.session.profile({ nickname })).rejects.toThrow(nicknameRuleText);
    }
  });
});

describe("focus mode", () => {
  it("takes a guest home to host in focus and back to the visit when it ends", async () => {
    hostStoring();
    const run = mounted();
    await waitFor(ready(run));
    const { link } = await friendHosting();
    await run.session.join(link, { nickname: "하나" });
    expect(run.phase()).toBe("guest");
    await run.session.focus(true);
    await waitFor(phaseIs(run, "host"));
    expect(run.entered.at(-1)).toMatchObject({ event: "room:host", payload: { focused: true } });
    await run.session.focus(false);
    await waitFor(phaseIs(run, "guest"));
    expect(run.entered.map(({ event }) => event)).toEqual(["visit:join", "room:host", "visit:join"]);
    expect(run.focusWrites).toEqual([true, false]);
  });

  it("keeps the way back when focus mode is switched on again while it is being switched off", async () => {
    hostStoring();
    const run = mounted();
    const held: HeldAnswers[] = [];
    run.onSocket((socket) => held.push(holdAnswers(socket, "room:focus")));
    await waitFor(ready(run));
    const { link } = await friendHosting();
    await run.session.join(link, { nickname: "하나" });
    await run.session.focus(true);
    const off = run.session.focus(false);
    // The host's own connection, the visit's left for it, holds the answer.
    const hosting = await waitFor(() => held.find((answers) => answers.answers.length > 0));
    const on = run.session.focus(true);
    await waitFor(() => run.session.getState().focused || undefined);
    hosting.release();
    await Promise.all([off, on]);
    expect(run.session.getState().view).toEqual({ phase: "host", members: expect.any(Array) });
    await run.session.focus(false);
    await waitFor(phaseIs(run, "guest"));
    expect(run.entered.map(({ event }) => event)).toEqual(["visit:join", "room:host", "visit:join"]);
  });
});

type CancelCase = {
  event: "room:host" | "visit:join";
  enter: (run: ReturnType<typeof harness>, link: string) => Promise<void>;
  // What the server shows of a visit that has ended.
  ended: (run: ReturnType<typeof harness>, friend: RoomClientProbe) => Promise<void>;
};

const cancels: CancelCase[] = [
  {
    event: "room:host",
    enter: (run) => run.session.connect({ nickname: "하나", edited: false }),
    ended: async (run) => {
      const visitor = await probeRoomClient(server, "손님");
      cleanups.push(() => visitor.client.dispose());
      const token = await server.inviteToken(run.session.getState().session?.accessToken ?? "");
      await expect(visitor.client.enter("visit:join", { version: 2, token })).rejects.toThrow(
        errorMessages.HOST_OFFLINE,
      );
    },
  },
  {
    event: "visit:join",
    enter: (run, link) => run.session.join(link, {}),
    ended: async (_run, friend) => {
      // Two ticks on, at least one snapshot was taken after the leave.
      const seen = friend.snapshots.length;
      await waitFor(() => (friend.snapshots.length >= seen + 2 ? true : undefined));
      expect(friend.snapshots.at(-1)?.members.map(({ playerId }) => playerId)).toEqual([friend.deviceId]);
    },
  },
];

describe("a cancel while a room is entered", () => {
  it.each(cancels)("leaves the visit that $event opened as soon as it is answered", async ({ event, enter, ended }) => {
    hostStoring();
    const run = mounted();
    const held: HeldAnswers[] = [];
    run.onSocket((socket) => held.push(holdAnswers(socket, event)));
    await waitFor(ready(run));
    const friend = await friendHosting();
    const entering = enter(run, friend.link);
    const answer = (await waitFor(() => held[0]?.answers[0])) as Entered;
    const cancelling = run.session.disconnect();
    // The cancel goes as far as it can before the answer arrives.
    await new Promise((done) => setImmediate(done));
    held[0]?.release();
    await cancelling;
    await entering;
    expect(run.sent.filter((sent) => sent.event === "visit:leave")).toEqual([
      { event: "visit:leave", payload: { visitId: answer.visitId } },
    ]);
    await ended(run, friend.probe);
    expect(run.session.getState().view).toEqual({ phase: "local", members: [] });
  });
});

describe("endings", () => {
  it.each([
    { ending: "the host leaves", notice: hostOfflineNotice },
    { ending: "the host removes the guest", notice: errorMessages.KICKED },
  ])("shows local mode and a notice when $ending", async ({ notice }) => {
    hostStoring();
    const run = mounted();
    const { probe, link } = await friendHosting();
    await run.session.join(link, {});
    await waitFor(() => (run.session.getState().view.members.length === 2 ? true : undefined));
    if (notice === hostOfflineNotice) await probe.client.leave();
    else await probe.client.kick(run.session.getState().deviceId ?? "");
    await waitFor(phaseIs(run, "local"));
    expect(run.session.getState().view).toEqual({ phase: "local", notice, members: [] });
    expect(run.published.at(-1)).toEqual({ mode: "local", snapshot: null });
    expect(run.invites.at(-1)).toBeNull();
  });

  it("tells the overlay it is recovering, without chat lines, while a dropped visit resumes", async () => {
    hostStoring();
    const run = mounted();
    const { link } = await friendHosting();
    await run.session.join(link, {});
    await waitFor(() => run.published.find((record) => record.mode === "guest"));
    await server.hook("drop-transport", { deviceId: run.session.getState().deviceId ?? "" });
    const recovering = await waitFor(() => run.published.find((record) => record.mode === "recovering"));
    expect(recovering).toMatchObject({ snapshot: { chats: [] }, playerId: run.session.getState().deviceId });
    expect(run.published.filter((record) => record.mode === "recovering")).toHaveLength(1);
    await waitFor(phaseIs(run, "guest"));
  });

  it("leaves the room before it tells the overlay to go local on disconnect", async () => {
    hostStoring();
    const run = mounted();
    await run.session.connect({ nickname: "하나", edited: false });
    await waitFor(() => run.published.find((record) => record.mode === "host"));
    await run.session.disconnect();
    expect(run.order.slice(-2)).toEqual(["leave", "publish local"]);
    expect(run.phase()).toBe("local");
  });

  it("a disconnect during a start cancels it without an error", async () => {
    hostStoring();
    const run = mounted();
    const starting = run.session.connect({ nickname: "하나", edited: false });
    await run.session.disconnect();
    await starting;
    expect(run.session.getState().view).toEqual({ phase: "local", members: [] });
  });
});

describe("a reconnection", () => {
  it.each([{ leftMs: 61_000 }, { leftMs: 59_000 }, { leftMs: -1_000 }])(
    "with $leftMs ms left by the page's clock comes back to the visit with the token it holds, opening no session",
    async ({ leftMs }) => {
      hostStoring();
      const run = mounted();
      const { link } = await friendHosting();
      await run.session.join(link, {});
      await waitFor(() => run.published.find((record) => record.mode === "guest"));
      const held = run.session.getState().session;
      run.clock.nowMs = (held?.expiresAt ?? 0) - leftMs;

      await server.hook("drop-transport", { deviceId: held?.deviceId ?? "" });

      await waitFor(() => run.published.find((record) => record.mode === "recovering"));
      await waitFor(phaseIs(run, "guest"));
      expect(run.counts).toMatchObject({ register: 1, open: 0, clients: 1 });
      expect(run.offered).toEqual([held?.accessToken, held?.accessToken]);
    },
  );
});

describe("a host's link an hour into its room", () => {
  type Session = ReturnType<typeof mounted>["session"];
  const actions = [
    { action: "made", run: (session: Session) => session.invite() },
    { action: "withdrawn", run: (session: Session) => session.revoke() },
  ];
  it.each(actions.flatMap((entry) => [{ ...entry, leftMs: 61_000, opens: 0 }, { ...entry, leftMs: 59_000, opens: 1 }]))(
    "is $action with $leftMs ms left after $opens sessions opened",
    async ({ run: act, leftMs, opens }) => {
      hostStoring();
      const run = mounted();
      await run.session.connect({ nickname: "하나", edited: false });
      run.clock.nowMs = (run.session.getState().session?.expiresAt ?? 0) - leftMs;

      await act(run.session);

      expect(run.counts).toMatchObject({ register: 1, open: opens });
    },
  );

  it.each(actions)("keeps no session from the renewal when the page unmounts while the link is $action", async ({ run: act }) => {
    hostStoring();
    const rest = createRestClient(createRequestJson(server.origin));
    let answer = () => undefined as void;
    const answered = new Promise<void>((done) => {
      answer = done;
    });
    let renewal: ReturnType<typeof rest.openDeviceSession> | undefined;
    const run = mounted({
      rest: {
        ...rest,
        openDeviceSession: (credential, signal) => (renewal = answered.then(() => rest.openDeviceSession(credential, signal))),
      },
    });
    await run.session.connect({ nickname: "하나", edited: false });
    run.clock.nowMs = (run.session.getState().session?.expiresAt ?? 0) - 59_000;
    const acting = act(run.session).catch(() => undefined);
    await waitFor(() => (run.counts.open === 1 ? true : undefined));

    run.session.unmount();
    answer();
    await renewal?.catch(() => undefined);
    await acting;

    expect(run.session.getState().session).toBeUndefined();
  });
});
