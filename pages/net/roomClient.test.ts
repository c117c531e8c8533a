import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import type { Movement } from "../game/records";
import type { Entered } from "./realtimeRecords";
import { badSnapshotText, createRoomClientOn, type RoomClient } from "./roomClient";
import { unreachableText } from "./requestJson";
import { openRoomSocket } from "./roomSocket";
import { errorMessages } from "./serverErrorCode";
import { startGameServerProcess, type GameServerProcess } from "./testing/gameServerProcess";
import { holdAnswers } from "./testing/heldAnswers";
import { probeRoomClient, sleep, waitFor, type RoomClientProbe, type SentEvent } from "./testing/roomClientProbe";

let server: GameServerProcess;
const probes: RoomClientProbe[] = [];

beforeAll(async () => {
  server = await startGameServerProcess();
}, 60_000);
afterAll(() => server.stop());
afterEach(async () => {
  for (const probe of probes.splice(0)) probe.client.dispose();
  await server.hook("faults/clear", {});
});

const bounds = { width: 1280, height: 720 };
const still: Movement = { x: 0, y: 0 };
const right: Movement = { x: 1, y: 0 };

async function open(nickname = "하나", beforeConnect?: Parameters<typeof probeRoomClient>[2]) {
  const probe = await probeRoomClient(server, nickname, beforeConnect);
  probes.push(probe);
  return probe;
}

// A host in its own room, switched to play once the server has said it knows modes, which it
// may say on connecting or only once the room is entered.
async function hostPlaying(nickname = "하나") {
  const probe = await open(nickname);
  const entered = await probe.client.enter("room:host", { version: 2, bounds });
  await waitFor(() => probe.client.canPlace() || undefined);
  probe.client.input({ kind: "play", seq: 1, movement: still });
  await waitFor(() => probe.sentOf("player:mode").find(({ payload }) => payload["playing"] === true));
  return { probe, entered };
}

const hold = (client: RoomClient, movement: Movement) => client.input({ kind: "input", seq: 2, movement });
const isStillMovement = (movement: unknown) => {
  const { x, y } = movement as Movement;
  return x === 0 && y === 0;
};
const isStill = (payload: Record<string, unknown>) => isStillMovement(payload["movement"]);
const movements = (probe: RoomClientProbe) =>
  probe.sentOf("player:input").map(({ payload }) => ({ seq: payload["seq"], movement: payload["movement"] }));

describe("movement", () => {
  it("sends a held direction with rising numbers and one still movement on release", async () => {
    const { probe } = await hostPlaying();
    hold(probe.client, right);
    await waitFor(() => (probe.sentOf("player:input").length >= 5 ? true : undefined));
    hold(probe.client, still);
    await waitFor(() => probe.sentOf("player:input").find(({ payload }) => payload["seq"] !== 1 && isStill(payload)));
    await sleep(300);
    const sent = movements(probe);
    expect(sent.map(({ seq }) => seq)).toEqual(sent.map((_, index) => index + 1));
    // Play may begin with one still movement before the key; after the key, only the release is still.
    const held = sent.slice(sent.findIndex(({ movement }) => !isStillMovement(movement)));
    expect(held.filter(({ movement }) => isStillMovement(movement))).toEqual([held.at(-1)]);
    expect(held.at(-1)?.movement).toEqual(still);
    expect(probe.fatals).toEqual([]);
  });

  it("holds every kind of traffic for a second after a refused rate, then sends the current movement", async () => {
    const { probe } = await hostPlaying();
    hold(probe.client, right);
    await waitFor(() => (probe.sentOf("player:input").length >= 2 ? true : undefined));
    await server.hook("faults/ack", { event: "player:input", answer: "RATE_LIMITED" });
    const refusedAt = await waitFor(() => probe.sentOf("player:input").at(-1)?.at);
    await sleep(100);
    const refused = probe.sent.length;
    hold(probe.client, still);
    probe.client.input({ kind: "input", seq: 3, movement: still, action: "melee" });
    probe.client.chat("안녕", "");
    const resent = await waitFor(() => probe.sent.slice(refused).find(({ event }) => event === "player:input"));
    expect(resent.at - refusedAt).toBeGreaterThanOrEqual(950);
    expect(resent.payload["movement"]).toEqual(still);
    const chat = await waitFor(() => probe.sentOf("player:chat")[0]);
    expect(chat.at - refusedAt).toBeGreaterThanOrEqual(950);
    // The action came during the block: dropped, never sent late.
    expect(probe.sentOf("player:action")).toEqual([]);
    expect(probe.fatals).toEqual([]);
  });

  it("holds an action until the mode change before it is acknowledged", async () => {
    const { probe } = await hostPlaying();
    const playWithAction = () => {
      probe.client.input({ kind: "play", seq: 3, movement: still });
      probe.client.input({ kind: "input", seq: 4, movement: still, action: "melee" });
    };
    playWithAction();
    const sent = await waitFor(() => probe.sentOf("player:action")[0]);
    expect(probe.sent.indexOf(sent)).toBeGreaterThan(probe.sent.indexOf(probe.sentOf("player:mode")[1] as SentEvent));

    // An unanswered mode change keeps the next action waiting.
    await server.hook("faults/ack", { event: "player:mode", answer: "silence" });
    await sleep(700);
    playWithAction();
    await waitFor(() => probe.sentOf("player:mode")[2]);
    await sleep(300);
    expect(probe.sentOf("player:action")).toHaveLength(1);
  });

  it("sends an action once per cooldown of the room's combat rules", async () => {
    const { probe, entered } = await hostPlaying();
    const combat = entered.snapshot.world.rules.combat;
    expect(combat?.meleeCooldownMs).toBeGreaterThan(100);
    const act = (action: "melee" | "stone") => probe.client.input({ kind: "input", seq: 3, movement: still, action });
    act("melee");
    await sleep(100);
    act("melee");
    act("stone");
    await sleep(200);
    expect(probe.sentOf("player:action").map(({ payload }) => payload["action"])).toEqual(["melee", "stone"]);
  });
});

describe("work mode and positions", () => {
  it("sends a placed position in work mode when the server offers the feature", async () => {
    const probe = await open();
    await probe.client.enter("room:host", { version: 2, bounds });
    await waitFor(() => probe.client.canPlace() || undefined);
    probe.client.input({ kind: "work", seq: 1, movement: still });
    await waitFor(() => probe.sentOf("player:mode")[0]);
    await sleep(60);
    probe.client.place({ x: 100, y: 200 });
    const sent = await waitFor(() => probe.sentOf("player:position")[0]);
    expect(sent.payload["position"]).toEqual({ x: 100, y: 200 });
  });

  it("sends no mode and no position to a server without the feature, and still sends movement", async () => {
    // An older server never announces the feature.
    const probe = await open("하나", (socket) => socket.off("server:features"));
    await probe.client.enter("room:host", { version: 2, bounds });
    expect(probe.client.canPlace()).toBe(false);
    probe.client.input({ kind: "work", seq: 1, movement: still });
    probe.client.place({ x: 100, y: 200 });
    hold(probe.client, right);
    await waitFor(() => probe.sentOf("player:input")[0]);
    await sleep(200);
    expect(probe.sentOf("player:mode")).toEqual([]);
    expect(probe.sentOf("player:position")).toEqual([]);
  });
});

describe("chat", () => {
  it("cuts a long line at a character boundary", async () => {
    const { probe } = await hostPlaying();
    const face = "\u{1F600}";
    probe.client.chat(`${"가".repeat(49)}${face}`, `${"a".repeat(48)}${face}b`);
    const sent = await waitFor(() => probe.sentOf("player:chat")[0]);
    expect(sent.payload["current"]).toBe("가".repeat(49));
    expect(sent.payload["previous"]).toBe(`${"a".repeat(48)}${face}`);
  });
});

async function dropAndRecover(probe: RoomClientProbe) {
  await server.hook("drop-transport", { deviceId: probe.deviceId });
  await waitFor(() => (probe.statuses.includes("recovered") ? true : undefined));
}

describe("a dropped transport", () => {
  it("resumes the visit with fresh numbers, the last skin and no stale failure", async () => {
    const { probe, entered } = await hostPlaying();
    // Play sends one still input first; answered before the fault below, as the profile's answer
    // on the same connection shows, it does not hold back the input the fault is meant for.
    await waitFor(() => probe.sentOf("player:input")[0]);
    await probe.client.setProfile({ skin: "mint" });
    probe.client.chat("전", "");
    await waitFor(() => probe.sentOf("player:chat")[0]);
    // The server never answers this input: its failure arrives with the drop, an old generation's.
    await server.hook("faults/ack", { event: "player:input", answer: "silence" });
    hold(probe.client, right);
    await waitFor(() => probe.sentOf("player:input").find(({ payload }) => !isStill(payload)));
    const beforeDrop = probe.sent.length;
    await dropAndRecover(probe);
    expect(probe.statuses).toEqual(["reconnecting", "recovered"]);
    const afterDrop = () => probe.sent.slice(beforeDrop);
    const resume = afterDrop()[0];
    expect(resume?.event).toBe("visit:resume");
    expect(resume?.payload).toEqual({ version: 2, visitId: entered.visitId, resumeToken: entered.resumeToken });
    await waitFor(() => afterDrop().find(({ event }) => event === "player:profile"));
    expect(afterDrop().find(({ event }) => event === "player:profile")?.payload["skin"]).toBe("mint");
    // The mode goes once the server's features arrive, which may be after the profile.
    expect((await waitFor(() => afterDrop().find(({ event }) => event === "player:mode")))?.payload["seq"]).toBe(1);

    probe.client.input({ kind: "play", seq: 4, movement: still });
    hold(probe.client, right);
    probe.client.chat("후", "");
    await waitFor(() => afterDrop().find(({ event }) => event === "player:input"));
    const events = afterDrop().map(({ event }) => event);
    expect(events.indexOf("player:profile")).toBeLessThan(events.indexOf("player:input"));
    expect(afterDrop().find(({ event }) => event === "player:input")?.payload["seq"]).toBe(1);
    expect((await waitFor(() => afterDrop().find(({ event }) => event === "player:chat")))?.payload["seq"]).toBe(1);
    expect(probe.fatals).toEqual([]);
    expect(probe.client.playerId()).toBe(entered.playerId);
  });

  it("keeps its send loop when input is paused while the skin is sent again", async () => {
    const { probe } = await hostPlaying();
    await probe.client.setProfile({ skin: "mint" });
    probe.onStatus = (status) => {
      if (status === "recovered") probe.client.pauseInput();
    };
    await dropAndRecover(probe);
    await waitFor(() => probe.sentOf("player:profile")[1]);
    probe.client.resumeInput();
    probe.client.chat("다시", "");
    expect((await waitFor(() => probe.sentOf("player:chat")[0])).payload["current"]).toBe("다시");
  });

  // The server has taken the visit over and replaced its resume token before its answer arrives,
  // so that answer is the only way back, whatever happened to input meanwhile.
  it.each([
    {
      label: "input is paused and resumed",
      meanwhile: (client: RoomClient) => {
        client.pauseInput();
        client.resumeInput();
      },
      stillPaused: false,
    },
    {
      label: "focus mode is switched on and off",
      meanwhile: async (client: RoomClient) => {
        await client.setFocused(true);
        await client.setFocused(false);
      },
      stillPaused: false,
    },
    { label: "input is paused", meanwhile: (client: RoomClient) => client.pauseInput(), stillPaused: true },
  ])("recovers when $label while the resume is answered", async ({ meanwhile, stillPaused }) => {
    const { probe } = await hostPlaying();
    const held = holdAnswers(probe.socket, "visit:resume");
    await server.hook("drop-transport", { deviceId: probe.deviceId });
    await waitFor(() => held.answers[0]);
    await meanwhile(probe.client);
    held.release();
    await waitFor(() => (probe.statuses.includes("recovered") ? true : undefined));
    const recovered = probe.snapshots.length;
    await waitFor(() => (probe.snapshots.length > recovered ? true : undefined));
    probe.client.chat("다시", "");
    if (stillPaused) {
      // Several send-loop rounds, each of which would have sent the line were input flowing.
      const waited = probe.snapshots.length;
      await waitFor(() => (probe.snapshots.length >= waited + 6 ? true : undefined));
      expect(probe.sentOf("player:chat")).toEqual([]);
      probe.client.resumeInput();
    }
    expect((await waitFor(() => probe.sentOf("player:chat")[0])).payload["current"]).toBe("다시");
    expect(probe.statuses).toEqual(["reconnecting", "recovered"]);
    expect(probe.fatals).toEqual([]);
  });

  // A new visit begins with input flowing, as a pause of the one before belonged to that visit;
  // a drop of the new one must not bring the old pause back.
  it("recovers a visit with input flowing when only the visit before was paused", async () => {
    const { probe } = await hostPlaying();
    probe.client.pauseInput();
    await probe.client.leave();
    await probe.client.enter("room:host", { version: 2, bounds });
    probe.client.chat("전", "");
    await waitFor(() => probe.sentOf("player:chat")[0]);
    await dropAndRecover(probe);
    probe.client.chat("다시", "");
    expect((await waitFor(() => probe.sentOf("player:chat")[1])).payload["current"]).toBe("다시");
    expect(probe.fatals).toEqual([]);
  });

  const endingCodes = ["KICKED", "SESSION_ENDED", "HOST_OFFLINE"] as const;
  it.each(endingCodes)("ends on a resume answered %s, with the code", async (code) => {
    const { probe } = await hostPlaying();
    await server.hook("faults/ack", { event: "visit:resume", answer: code });
    await server.hook("drop-transport", { deviceId: probe.deviceId });
    await waitFor(() => probe.fatals[0]);
    expect(probe.fatals).toEqual([{ message: errorMessages[code], code }]);
    expect(probe.socket.active).toBe(false);
  });

  it("ends without a code on a resume answered another way", async () => {
    const { probe } = await hostPlaying();
    await server.hook("faults/ack", { event: "visit:resume", answer: "INTERNAL_ERROR" });
    await server.hook("drop-transport", { deviceId: probe.deviceId });
    expect(await waitFor(() => probe.fatals[0])).toEqual({ message: errorMessages.INTERNAL_ERROR, code: undefined });
  });

  it("ends with SESSION_ENDED on a resume into another room", async () => {
    const other = (await hostPlaying("둘")).entered;
    const { probe } = await hostPlaying();
    // The server's own answer, with the room of another visit in it.
    const emitWithAck = probe.socket.emitWithAck.bind(probe.socket);
    probe.socket.emitWithAck = (async (event: string, payload: unknown) => {
      const answer = (await emitWithAck(event, payload)) as Entered;
      return event === "visit:resume" ? { ...answer, roomId: other.roomId } : answer;
    }) as typeof probe.socket.emitWithAck;
    await server.hook("drop-transport", { deviceId: probe.deviceId });
    expect(await waitFor(() => probe.fatals[0])).toEqual({
      message: errorMessages.SESSION_ENDED,
      code: "SESSION_ENDED",
    });
  });

  it("ends at once when the server closes the connection itself", async () => {
    const { probe } = await hostPlaying();
    await server.hook("disconnect", { deviceId: probe.deviceId });
    expect(await waitFor(() => probe.fatals[0])).toEqual({ message: errorMessages.CONNECTION_LOST, code: undefined });
    expect(probe.statuses).toEqual([]);
  });
});

type FailureCase = {
  event: string;
  code: "SESSION_ENDED" | "INVALID_INPUT" | "INTERNAL_ERROR";
  start: (probe: RoomClientProbe) => void;
  fatal: string | undefined;
};

const inWork = (probe: RoomClientProbe) => {
  probe.client.input({ kind: "work", seq: 5, movement: still });
  setTimeout(() => probe.client.place({ x: 10, y: 20 }), 100);
};

const failures: FailureCase[] = [
  {
    event: "player:input",
    code: "SESSION_ENDED",
    start: (probe) => hold(probe.client, right),
    fatal: errorMessages.SESSION_ENDED,
  },
  {
    event: "player:action",
    code: "INVALID_INPUT",
    start: (probe) => probe.client.input({ kind: "input", seq: 5, movement: still, action: "stone" }),
    fatal: errorMessages.INVALID_INPUT,
  },
  { event: "player:mode", code: "INTERNAL_ERROR", start: inWork, fatal: errorMessages.INTERNAL_ERROR },
  { event: "player:position", code: "SESSION_ENDED", start: inWork, fatal: errorMessages.SESSION_ENDED },
  { event: "player:position", code: "INVALID_INPUT", start: inWork, fatal: undefined },
  // Whatever refused the line, the player sees the connection as lost.
  {
    event: "player:chat",
    code: "INVALID_INPUT",
    start: (probe) => probe.client.chat("안녕", ""),
    fatal: errorMessages.CONNECTION_LOST,
  },
];

describe("a refused event of the continuous traffic", () => {
  it.each(failures)("$event answered $code", async ({ event, code, start, fatal }) => {
    const { probe } = await hostPlaying();
    await server.hook("faults/ack", { event, answer: code });
    start(probe);
    await waitFor(() => probe.sentOf(event)[0]);
    await sleep(200);
    expect(probe.fatals).toEqual(fatal === undefined ? [] : [{ message: fatal, code: undefined }]);
  });
});

// Delivered straight to the client's handlers: the reference server never sends such records.
describe("records the server does not send", () => {
  it("shows the skins of the room's latest profiles and ignores those of another room", async () => {
    const { probe, entered } = await hostPlaying();
    const deliver = (payload: unknown) => {
      for (const listener of probe.socket.listeners("room:profiles")) listener(payload);
    };
    const { roomId, worldId, playerId } = entered;
    const published = probe.snapshots.length;
    deliver({ roomId: entered.worldId, worldId, profiles: [{ playerId, skin: "coral" }] });
    deliver({ roomId, worldId, profiles: [{ playerId, skin: "lumi" }] });
    expect(probe.snapshots.slice(published).map(({ members }) => members[0]?.skin)).toEqual(["lumi"]);
    await waitFor(() => (probe.snapshots.length > published + 1 ? true : undefined));
    expect(probe.snapshots.at(-1)?.members[0]?.skin).toBe("lumi");
  });

  it("adopts a snapshot of the same tick and ignores an older one or one of another room", async () => {
    const { probe, entered } = await hostPlaying();
    // A tick below the first one would break the record rather than be older.
    const latest = await waitFor(() => probe.snapshots.filter(({ world }) => world.tick > 0).at(-1));
    expect(probe.snapshots.at(-1)).toBe(latest);
    const deliver = (tick: number, roomId = entered.roomId) => {
      const before = probe.snapshots.length;
      for (const listener of probe.socket.listeners("world:snapshot")) {
        listener({ ...latest, roomId, world: { ...latest.world, tick } });
      }
      return probe.snapshots.length - before;
    };
    expect(deliver(latest.world.tick - 1)).toBe(0);
    expect(deliver(latest.world.tick + 1000, entered.worldId)).toBe(0);
    expect(deliver(latest.world.tick)).toBe(1);
  });

  it("ends the client on a snapshot that breaks its record, even before any visit", async () => {
    const probe = await open();
    for (const listener of probe.socket.listeners("world:snapshot")) listener({ version: 2 });
    expect(probe.fatals).toEqual([{ message: badSnapshotText, code: undefined }]);
    expect(probe.socket.active).toBe(false);
  });
});

describe("the connection", () => {
  const unknownToken = () => "unknown.token.1";
  // A refusal names the session, so the owner knows to open a new one.
  it.each([
    {
      label: "refuses to open with a token the server does not know",
      origin: () => server.origin,
      token: unknownToken,
      failure: errorMessages.UNAUTHORIZED,
    },
    {
      label: "cannot open where no server listens",
      origin: () => "http://127.0.0.1:1",
      token: unknownToken,
      failure: unreachableText,
    },
  ])("$label", async ({ origin, token, failure }) => {
    const socket = openRoomSocket(origin(), token);
    const ignore = () => undefined;
    const client = createRoomClientOn(socket, { onSnapshot: ignore, onFatal: ignore, onStatus: ignore });
    await expect(client.connect()).rejects.toThrow(failure);
    client.dispose();
  });

  it("is refused by a server at its capacity in the words for too many requests", async () => {
    const full = await startGameServerProcess(undefined, { environment: { PEBBLEWICK_SERVER_REALTIME_CONNECTIONS: "1" } });
    try {
      probes.push(await probeRoomClient(full, "하나"));
      const device = await full.register("둘");
      const ignore = () => undefined;
      const client = createRoomClientOn(openRoomSocket(full.origin, () => device.accessToken), { onSnapshot: ignore, onFatal: ignore, onStatus: ignore });
      await expect(client.connect()).rejects.toThrow(errorMessages.RATE_LIMITED);
      client.dispose();
    } finally {
      await full.stop();
    }
  });

  it("ends after the last reconnection attempt fails", async () => {
    const own = await startGameServerProcess();
    try {
      const probe = await probeRoomClient(own, "하나");
      probes.push(probe);
      await probe.client.enter("room:host", { version: 2, bounds });
      await own.stop();
      await waitFor(() => probe.fatals[0], 10_000);
      expect(probe.statuses).toEqual(["reconnecting"]);
      expect(probe.fatals).toEqual([{ message: errorMessages.CONNECTION_LOST, code: undefined }]);
    } finally {
      await own.stop();
    }
  });
});

describe("a closed room", () => {
  it("ends the visit with the code the server gives", async () => {
    const { probe } = await hostPlaying();
    await server.hook("close-room", { ownerDeviceId: probe.deviceId, code: "HOST_OFFLINE" });
    expect(await waitFor(() => probe.fatals[0])).toEqual({ message: errorMessages.HOST_OFFLINE, code: "HOST_OFFLINE" });
  });

  it("is ignored once the visit was left, and the next visit goes on", async () => {
    const { probe } = await hostPlaying();
    // Unanswered, so the server still counts the player in the room it then closes.
    await server.hook("faults/ack", { event: "visit:leave", answer: "silence" });
    const left = probe.client.leave().catch((error: unknown) => error);
    await waitFor(() => probe.sentOf("visit:leave")[0]);
    let closedArrived = false;
    probe.socket.once("room:closed", () => {
      closedArrived = true;
    });
    await server.hook("close-room", { ownerDeviceId: probe.deviceId, code: "SESSION_ENDED" });
    await waitFor(() => closedArrived || undefined);
    expect(probe.fatals).toEqual([]);
    await probe.client.enter("room:host", { version: 2, bounds });
    await sleep(200);
    expect(probe.fatals).toEqual([]);
    expect(probe.client.playerId()).toBeDefined();
    await left;
  });
});

describe("host and guest", () => {
  async function guestOf(host: RoomClientProbe) {
    const guest = await open("손님");
    const token = await server.inviteToken(host.accessToken);
    const joined = await guest.client.enter("visit:join", { version: 2, token });
    return { guest, joined };
  }

  it("refuses the host's commands to a guest before sending anything", async () => {
    const { probe: host } = await hostPlaying("호스트");
    const { guest, joined } = await guestOf(host);
    const before = guest.sent.length;
    for (const run of [() => guest.client.setFocused(true), () => guest.client.clearVisitors()]) {
      await expect(run()).rejects.toThrow(errorMessages.UNAUTHORIZED);
    }
    await expect(guest.client.kick(joined.playerId)).rejects.toThrow(errorMessages.UNAUTHORIZED);
    expect(guest.sent.slice(before)).toEqual([]);
  });

  it("ends a kicked guest with the code", async () => {
    const { probe: host } = await hostPlaying("호스트");
    const { guest, joined } = await guestOf(host);
    await host.client.kick(joined.playerId);
    expect(await waitFor(() => guest.fatals[0])).toEqual({ message: errorMessages.KICKED, code: "KICKED" });
    expect(host.fatals).toEqual([]);
  });

  it("counts chat lines on across a leave and a new visit", async () => {
    const { probe } = await hostPlaying();
    probe.client.chat("하나", "");
    await waitFor(() => probe.sentOf("player:chat")[0]);
    await probe.client.leave();
    await probe.client.enter("room:host", { version: 2, bounds });
    probe.client.chat("둘", "하나");
    await waitFor(() => probe.sentOf("player:chat")[1]);
    expect(probe.sentOf("player:chat").map(({ payload }) => payload["seq"])).toEqual([1, 2]);
  });
});

describe("dispose", () => {
  it("is harmless twice and ends the client without reporting", async () => {
    const { probe } = await hostPlaying();
    probe.client.dispose();
    probe.client.dispose();
    await sleep(100);
    expect(probe.socket.connected).toBe(false);
    expect(probe.socket.active).toBe(false);
    expect(probe.fatals).toEqual([]);
    expect(probe.client.playerId()).toBeUndefined();
    await expect(probe.client.connect()).rejects.toThrow("Connection cancelled");
  });
});
