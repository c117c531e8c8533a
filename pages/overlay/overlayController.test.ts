// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Player } from "../game/records";
import { ana, at, ben, snapshot } from "../game/testing/snapshots";
import type { NetworkStateRecord } from "../host/networkState";
import { useFakeHost } from "../host/testing/useFakeHost";
import type { SceneClock, SceneRenderer } from "../renderer/sceneRenderer";
import { characterChoiceKey } from "../scene/characterChoice";
import type { Scene } from "../scene/scene";
import { createOverlayController } from "./overlayController";

const localRecord: NetworkStateRecord = { mode: "local", snapshot: null };
const play = { kind: "play", seq: 1, movement: { x: 0, y: 0 } };
// The default local arena on a 1000 × 500 page: "host" at x 428 and "guest" at x 572, both at
// y 250, drawn 96 px tall at scale 1.
const localRegions = [
  ["host", 380, 202, 476, 298],
  ["guest", 524, 202, 620, 298],
];

const installFakeHost = useFakeHost();
const controllers: (() => void)[] = [];
let visibility: DocumentVisibilityState = "visible";

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  visibility = "visible";
  Object.defineProperty(document, "visibilityState", { configurable: true, get: () => visibility });
});

afterEach(async () => {
  // Cleanup of controllers a test left running; what it logs belongs to no test.
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  for (const dispose of controllers.splice(0)) dispose();
  await settle();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function setVisibility(next: DocumentVisibilityState): void {
  visibility = next;
  document.dispatchEvent(new Event("visibilitychange"));
}

function fakeRenderer() {
  const scenes: Scene[] = [];
  const renderer = {
    update: vi.fn((scene: Scene) => {
      scenes.push(scene);
    }),
    setPlaying: vi.fn(),
    dispose: vi.fn(),
  } satisfies SceneRenderer;
  return { renderer, scenes, lastScene: () => scenes.at(-1) };
}

async function settle(ms = 0): Promise<void> {
  await vi.advanceTimersByTimeAsync(ms);
}

async function startController(network: NetworkStateRecord = localRecord) {
  const fake = installFakeHost();
  fake.answer("local_overlay_status", () => null);
  fake.answer("overlay_drag_regions", () => null);
  fake.answer("overlay_place", () => null);
  fake.answer("network_read", () => JSON.stringify(network));
  const host = document.createElement("div");
  Object.defineProperty(host, "clientWidth", { value: 1000 });
  Object.defineProperty(host, "clientHeight", { value: 500 });
  const { renderer, scenes, lastScene } = fakeRenderer();
  const onError = vi.fn();
  const onPlayChange = vi.fn();
  const dispose = createOverlayController(host, renderer, onError, onPlayChange);
  controllers.push(dispose);
  await settle();
  const argsOf = (command: string, key: string) =>
    fake.calls().filter((call) => call.command === command).map((call) => call.args[key]);
  return {
    fake,
    renderer,
    scenes,
    lastScene,
    onError,
    onPlayChange,
    dispose,
    regions: () => argsOf("overlay_drag_regions", "regions"),
    readiness: () => argsOf("local_overlay_status", "ready"),
    placements: () => fake.calls().filter((call) => call.command === "overlay_place").map((call) => call.args),
    publish: (record: NetworkStateRecord) => fake.emit("network-world", JSON.stringify(record)),
  };
}

type Overlay = Awaited<ReturnType<typeof startController>>;

// The skin picked in another page of the origin, as the storage event brings it.
function chooseSkin(skin: string): void {
  localStorage.setItem(characterChoiceKey, skin);
  window.dispatchEvent(new StorageEvent("storage", { key: characterChoiceKey, storageArea: localStorage }));
}

// The clock the overlay handed the renderer with its last play switch.
function localClock(overlay: Overlay): SceneClock {
  const clock: unknown = overlay.renderer.setPlaying.mock.lastCall?.[1];
  if (typeof clock !== "function") throw new Error("no local clock");
  return clock as SceneClock;
}

function drawnHost(overlay: Overlay) {
  return overlay.lastScene()?.characters.find((character) => character.id === "host");
}

const online: NetworkStateRecord = { mode: "host", playerId: ana, snapshot: snapshot() };
const walkRight = { kind: "input", seq: 2, movement: { x: 1, y: 0 } };

// Online, the own character changed by the given fields; the snapshot's tick is 10.
function onlineWithOwn(fields: Partial<Player>): NetworkStateRecord {
  return { ...online, snapshot: snapshot({ players: [at(ana, 100, 100, fields), at(ben, 300)] }) };
}

describe("local session wiring", () => {
  it.each<{
    label: string;
    network?: NetworkStateRecord;
    act(overlay: Overlay): Promise<void> | void;
    observe(overlay: Overlay): unknown;
    expected: unknown;
  }>([
    {
      label: "a skin chosen online leaves the online room on screen",
      network: online,
      act: () => chooseSkin("sunny"),
      observe: (overlay) => overlay.lastScene()?.characters.map((character) => character.id),
      expected: [ana, ben],
    },
    {
      label: "the skin chosen online dresses the host on the return to local",
      network: online,
      act: (overlay) => {
        chooseSkin("sunny");
        overlay.publish(localRecord);
      },
      observe: (overlay) => overlay.lastScene()?.characters.map((character) => character.skin),
      expected: ["sunny", "mint"],
    },
    {
      label: "a page hidden for a second does not stall the session when shown again",
      act: async () => {
        await settle(100);
        setVisibility("hidden");
        await settle(1000);
        setVisibility("visible");
        await settle(200);
      },
      observe: (overlay) => overlay.readiness(),
      expected: [true, false, true],
    },
    {
      label: "an idle world steps on a 50 ms beat",
      act: async (overlay) => {
        overlay.fake.emit("character-drag", ["host", 0, 0, "start"]);
        overlay.fake.emit("character-drag", ["host", 30, 0, "move"]);
        // A step of the world shows the host, walking where it was put, standing idle again.
        await settle(100);
      },
      observe: (overlay) => drawnHost(overlay)?.motion.kind,
      expected: "idle",
    },
    {
      label: "a beat woken from rest steps the world at its first beat, not a tick later",
      act: async (overlay) => {
        await settle(200);
        overlay.fake.emit("character-drag", ["host", 0, 0, "start"]);
        overlay.fake.emit("character-drag", ["host", 30, 0, "move"]);
        await settle(50);
      },
      observe: (overlay) => drawnHost(overlay)?.motion.kind,
      expected: "idle",
    },
    {
      label: "no beat steps the world while playing: only the renderer's clock does",
      act: async (overlay) => {
        overlay.fake.emit("local-input", play);
        overlay.fake.emit("local-input", walkRight);
        await settle(500);
      },
      observe: (overlay) => drawnHost(overlay)?.position.x,
      expected: 428,
    },
    {
      label: "a stall ends play and reports ready again",
      act: (overlay) => {
        overlay.fake.emit("local-input", play);
        const clock = localClock(overlay);
        clock(1000);
        clock(1300);
      },
      observe: (overlay) => ({ readiness: overlay.readiness(), plays: overlay.onPlayChange.mock.calls }),
      expected: { readiness: [true, true], plays: [[true], [false]] },
    },
    {
      label: "a failed tick reports the error and pauses the session",
      act: (overlay) => {
        overlay.fake.emit("local-input", play);
        const clock = localClock(overlay);
        clock(1000);
        expect(clock(Number.NaN)).toBeUndefined();
      },
      // A paused session has left play and forgotten its clock: no hint, no step.
      observe: (overlay) => ({ errors: overlay.onError.mock.calls.length, hint: localClock(overlay)(1050) }),
      expected: { errors: 1, hint: undefined },
    },
    {
      label: "a drag of the own character in its hit motion places nothing",
      network: onlineWithOwn({ knockbackUntilTick: 12, lastHitTick: 10 }),
      act: (overlay) => {
        overlay.fake.emit("character-drag", [ana, 0, 0, "start"]);
        overlay.fake.emit("character-drag", [ana, 50, 0, "end"]);
      },
      observe: (overlay) => overlay.placements(),
      expected: [],
    },
    {
      label: "a drag of the own character while stunned places nothing",
      network: onlineWithOwn({ stunnedUntilTick: 20 }),
      act: (overlay) => {
        overlay.fake.emit("character-drag", [ana, 0, 0, "start"]);
        overlay.fake.emit("character-drag", [ana, 50, 0, "end"]);
      },
      observe: (overlay) => overlay.placements(),
      expected: [],
    },
  ])("$label", async ({ network, act, observe, expected }) => {
    const overlay = await startController(network);
    await act(overlay);
    await settle();
    expect(observe(overlay)).toEqual(expected);
  });
});

// The overlay's only timer is its beat, so a count of pending timers tells whether it runs.
describe("beat", () => {
  const beating = () => vi.getTimerCount() > 0;

  it("stops once the idle world is at rest, online, and while hidden", async () => {
    const overlay = await startController();
    expect(beating()).toBe(true);
    await settle(200);
    expect(beating()).toBe(false);
    overlay.fake.emit("character-drag", ["host", 0, 0, "start"]);
    overlay.fake.emit("character-drag", ["host", 30, 0, "move"]);
    setVisibility("hidden");
    expect(beating()).toBe(false);
    setVisibility("visible");
    overlay.publish(online);
    expect(beating()).toBe(false);
  });

  it("wakes for a drag and rests again once the placed character stands idle", async () => {
    const overlay = await startController();
    await settle(200);
    overlay.fake.emit("character-drag", ["host", 0, 0, "start"]);
    overlay.fake.emit("character-drag", ["host", 30, 0, "move"]);
    expect(drawnHost(overlay)?.motion.kind).toBe("walk");
    expect(beating()).toBe(true);
    await settle(200);
    expect(drawnHost(overlay)?.motion.kind).toBe("idle");
    expect(beating()).toBe(false);
  });

  it("keeps stepping after play until the stone's hit is over, and counts no stall after a long rest", async () => {
    const overlay = await startController();
    await settle(5000);
    overlay.fake.emit("local-input", play);
    overlay.fake.emit("local-input", { ...walkRight, movement: { x: 0, y: 0 }, action: "stone" });
    const clock = localClock(overlay);
    clock(10_000);
    clock(10_050);
    overlay.fake.emit("local-input", { ...play, kind: "work", seq: 3 });
    await settle(200);
    const guest = () => overlay.lastScene()?.characters.find((character) => character.id === "guest");
    expect(guest()?.motion.kind).toBe("hit");
    expect(beating()).toBe(true);
    await settle(5000);
    expect(guest()?.motion.kind).toBe("idle");
    expect(beating()).toBe(false);
    expect(overlay.readiness()).toEqual([true]);
  });
});

describe("start-up", () => {
  it("draws the local arena, sends both characters' regions and reports ready", async () => {
    const overlay = await startController();

    expect(overlay.lastScene()?.characters.map((character) => character.id)).toEqual(["host", "guest"]);
    expect(overlay.regions()).toEqual([localRegions]);
    expect(overlay.readiness()).toEqual([true]);
    expect(overlay.onPlayChange).not.toHaveBeenCalled();
  });

  it("leaves no subscription behind when disposed during start-up", async () => {
    const fake = installFakeHost();
    fake.answer("network_read", () => JSON.stringify(localRecord));
    fake.answer("overlay_drag_regions", () => null);
    fake.answer("local_overlay_status", () => null);
    const host = document.createElement("div");
    const dispose = createOverlayController(host, fakeRenderer().renderer, vi.fn());
    dispose();
    await settle(200);

    for (const event of ["local-input", "character-drag", "network-world"]) {
      expect(fake.listenerCount(event)).toBe(0);
    }
  });
});

describe("modes", () => {
  it("walks local → host → offline: pauses and resumes the session, ends play on each change", async () => {
    const overlay = await startController();
    overlay.fake.emit("local-input", play);
    expect(overlay.renderer.setPlaying).toHaveBeenLastCalledWith(true, expect.any(Function));

    overlay.publish({ mode: "host", playerId: ana, snapshot: snapshot() });
    await settle();
    expect(overlay.onPlayChange).toHaveBeenLastCalledWith(false);
    expect(overlay.lastScene()?.characters.map((character) => character.id)).toEqual([ana, ben]);
    expect(overlay.regions().at(-1)).toEqual([[ana, expect.any(Number), expect.any(Number), expect.any(Number), expect.any(Number)]]);

    // Online the overlay follows the play flag, but the session is paused: no local clock.
    overlay.fake.emit("local-input", { ...play, seq: 2 });
    expect(overlay.renderer.setPlaying).toHaveBeenLastCalledWith(true, undefined);

    // A moving snapshot keeps the interpolator asking for frames until it is disposed.
    overlay.publish({ mode: "host", playerId: ana, snapshot: snapshot({ tick: 11, players: [at(ana, 400), at(ben, 300)] }) });
    overlay.publish({ mode: "offline", snapshot: null });
    expect(overlay.onPlayChange).toHaveBeenLastCalledWith(false);
    const sceneCount = overlay.scenes.length;
    expect(overlay.lastScene()?.characters.map((character) => character.id)).toEqual(["host", "guest"]);
    await settle(500);
    expect(overlay.scenes.slice(sceneCount).flatMap((scene) => scene.characters.map((character) => character.id))).not.toContain(ana);
    expect(overlay.regions().at(-1)).toEqual(localRegions);

    overlay.fake.emit("local-input", { ...play, seq: 3 });
    expect(overlay.renderer.setPlaying).toHaveBeenLastCalledWith(true, expect.any(Function));
    expect(overlay.onError).not.toHaveBeenCalled();
  });

  it("draws an empty arena online without a snapshot", async () => {
    const overlay = await startController();
    overlay.publish({ mode: "guest", playerId: ana, snapshot: null });

    expect(overlay.lastScene()).toEqual({ bounds: { width: 1000, height: 500 }, characters: [] });
    expect(overlay.regions().at(-1)).toEqual([]);
  });

  it("keeps play off and sends no regions while recovering", async () => {
    const overlay = await startController();
    overlay.publish({ mode: "recovering", playerId: ana, snapshot: snapshot() });
    overlay.fake.emit("local-input", play);

    expect(overlay.renderer.setPlaying).toHaveBeenLastCalledWith(false, undefined);
    expect(overlay.regions().at(-1)).toEqual([]);
  });
});

describe("play", () => {
  it("sends an empty list on entering play and the regions again after work", async () => {
    const overlay = await startController();
    overlay.fake.emit("local-input", play);
    await settle();
    overlay.fake.emit("local-input", { ...play, kind: "work", seq: 2 });
    await settle();

    expect(overlay.onPlayChange.mock.calls).toEqual([[true], [false]]);
    expect(overlay.regions()).toEqual([localRegions, [], localRegions]);
  });
});

describe("drag", () => {
  it("moves a local character with the cursor and ends the drag on end", async () => {
    const overlay = await startController();
    overlay.fake.emit("character-drag", ["host", 0, 0, "start"]);
    overlay.fake.emit("character-drag", ["host", 100, -20, "move"]);
    overlay.fake.emit("character-drag", ["host", 120, -20, "end"]);
    overlay.fake.emit("character-drag", ["host", 300, 0, "move"]);
    await settle();

    const host = overlay.lastScene()?.characters.find((character) => character.id === "host");
    expect(host?.position).toEqual({ x: 548, y: 230 });
    expect(overlay.regions().at(-1)).toEqual([
      ["host", 500, 182, 596, 278],
      ["guest", 524, 202, 620, 298],
    ]);
  });

  it("never moves anything for a drag that started while playing", async () => {
    const overlay = await startController();
    overlay.fake.emit("local-input", play);
    overlay.fake.emit("character-drag", ["host", 0, 0, "start"]);
    overlay.fake.emit("local-input", { ...play, kind: "work", seq: 2 });
    overlay.fake.emit("character-drag", ["host", 100, 0, "move"]);

    expect(overlay.lastScene()?.characters.find((character) => character.id === "host")?.position.x).toBe(428);
  });

  it("places only the own character online", async () => {
    const overlay = await startController({ mode: "guest", playerId: ana, snapshot: snapshot() });
    overlay.fake.emit("character-drag", [ben, 0, 0, "start"]);
    overlay.fake.emit("character-drag", [ben, 50, 0, "move"]);
    overlay.fake.emit("character-drag", [ana, 0, 0, "start"]);
    overlay.fake.emit("character-drag", [ana, 50, 0, "move"]);

    // 1000 × 600 world on a 1000 × 500 page: scale 5/6, so 50 px are 60 world units.
    expect(overlay.placements()).toEqual([{ playerId: ana, x: 160, y: 100 }]);
  });

  it.each([
    { label: "WORK_ONLY", code: "WORK_ONLY", fatal: false },
    { label: "OWN_CHARACTER_ONLY", code: "OWN_CHARACTER_ONLY", fatal: false },
    { label: "INVALID_POSITION", code: "INVALID_POSITION", fatal: true },
    { label: "DRAG_EVENT_FAILED", code: "DRAG_EVENT_FAILED", fatal: true },
  ])("takes a placement refused with $label as fatal: $fatal", async ({ code, fatal }) => {
    const overlay = await startController({ mode: "host", playerId: ana, snapshot: snapshot() });
    overlay.fake.refuse("overlay_place", code);
    overlay.fake.emit("character-drag", [ana, 0, 0, "start"]);
    overlay.fake.emit("character-drag", [ana, 10, 10, "end"]);
    await settle();

    expect(overlay.onError.mock.calls).toEqual(fatal ? [[code]] : []);
  });
});

describe("regions", () => {
  it("sends an empty list on hiding, then nothing until shown again", async () => {
    const overlay = await startController({ mode: "host", playerId: ana, snapshot: snapshot() });
    setVisibility("hidden");
    await settle();
    const hiddenFrom = overlay.regions().length;
    overlay.publish({ mode: "host", playerId: ana, snapshot: snapshot({ tick: 12, players: [at(ana, 500), at(ben, 300)] }) });
    await settle(1000);

    expect(overlay.regions().at(hiddenFrom - 1)).toEqual([]);
    expect(overlay.regions()).toHaveLength(hiddenFrom);
    expect(overlay.readiness()).toEqual([true, false]);

    setVisibility("visible");
    await settle();
    expect(overlay.regions().at(-1)).toEqual([[ana, expect.any(Number), expect.any(Number), expect.any(Number), expect.any(Number)]]);
    expect(overlay.readiness()).toEqual([true, false, true]);
  });

  it("keeps one list in flight behind a slow bridge, in order, the newest last", async () => {
    const overlay = await startController();
    overlay.fake.hold();
    overlay.fake.emit("character-drag", ["guest", 0, 0, "start"]);
    for (let dx = 1; dx <= 40; dx += 1) overlay.fake.emit("character-drag", ["guest", dx, 0, "move"]);
    await settle();
    expect(overlay.regions()).toHaveLength(2);

    overlay.fake.release();
    await settle();

    const sent = overlay.regions();
    expect(sent).toHaveLength(3);
    expect(sent.at(-1)).toEqual([
      ["host", 380, 202, 476, 298],
      ["guest", 564, 202, 660, 298],
    ]);
  });

  it("logs a refused list once and keeps drawing", async () => {
    const log = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const overlay = await startController();
    overlay.fake.refuse("overlay_drag_regions", "DRAG_UNAVAILABLE");
    overlay.fake.emit("character-drag", ["guest", 0, 0, "start"]);
    overlay.fake.emit("character-drag", ["guest", 10, 0, "move"]);
    await settle();
    overlay.fake.emit("character-drag", ["guest", 20, 0, "move"]);
    await settle();

    expect(overlay.onError).not.toHaveBeenCalled();
    expect(log.mock.calls).toEqual([["드래그 영역 전송 실패", "DRAG_UNAVAILABLE"]]);
    expect(overlay.lastScene()?.characters.find((character) => character.id === "guest")?.position.x).toBe(592);
  });
});

describe("dispose", () => {
  it("ends play, clears the regions, reports not ready and unsubscribes", async () => {
    const overlay = await startController();
    overlay.fake.emit("local-input", play);
    const callsBefore = overlay.fake.calls().length;
    overlay.dispose();
    await settle(200);

    expect(overlay.onPlayChange).toHaveBeenLastCalledWith(false);
    expect(overlay.fake.calls().slice(callsBefore)).toEqual([
      { command: "overlay_drag_regions", args: { regions: [] } },
      { command: "local_overlay_status", args: { ready: false } },
    ]);
    for (const event of ["local-input", "character-drag", "network-world"]) {
      expect(overlay.fake.listenerCount(event)).toBe(0);
    }
  });

  it("only logs cleanup failures and stays silent afterwards", async () => {
    const log = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const overlay = await startController();
    overlay.fake.refuse("overlay_drag_regions", "DRAG_STATE_FAILED");
    overlay.fake.refuse("local_overlay_status", "OVERLAY_ONLY");
    overlay.dispose();
    await settle();

    expect(log.mock.calls).toEqual([
      ["드래그 영역 정리 실패", "DRAG_STATE_FAILED"],
      ["Local status cleanup failed", "OVERLAY_ONLY"],
    ]);
    expect(overlay.onError).not.toHaveBeenCalled();
  });

  it("hands a failed readiness report to onError while live", async () => {
    const fake = installFakeHost();
    fake.answer("overlay_drag_regions", () => null);
    fake.answer("network_read", () => JSON.stringify(localRecord));
    fake.refuse("local_overlay_status", "OVERLAY_ONLY");
    const onError = vi.fn();
    controllers.push(createOverlayController(document.createElement("div"), fakeRenderer().renderer, onError));
    await settle();

    expect(onError).toHaveBeenCalledWith("OVERLAY_ONLY");
  });
});
