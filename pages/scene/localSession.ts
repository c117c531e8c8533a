import { clampToInset } from "../game/clampToInset";
import { createWorld } from "../game/createWorld";
import type { ActionKind, Movement, Player } from "../game/records";
import type { PlayerInput, SimulatedWorld } from "../game/simulation";
import type { SkinId } from "../game/skinId";
import { stepWorld } from "../game/stepWorld";
import { worldAtRest } from "../game/worldAtRest";
import { defaultScene } from "./defaultScene";
import { localSessionScene } from "./localSessionScene";
import { localWorldRules, maxStepsPerAdvance, type LocalSession } from "./localSessionTypes";
import type { Scene } from "./scene";
import { sceneEquals } from "./sceneEquals";

const minArenaWidth = 320;
const minArenaHeight = 200;
const still: Movement = { x: 0, y: 0 };

// The scene callback runs inside this call for the first scene, before the
// session is returned, so callbacks must not reach for the session object.
export function createLocalSession(
  width: number,
  height: number,
  onScene: (scene: Scene) => void,
  onStall?: () => void,
): LocalSession {
  const tickMs = localWorldRules.tickMs;
  const stallMs = maxStepsPerAdvance * tickMs;
  let world = startingWorld(width, height);
  let playing = false;
  let lastSeq = 0;
  let movement = still;
  let pendingAction: ActionKind | undefined;
  let lastNow: number | undefined;
  let accumulatorMs = 0;
  let previousPlayers: readonly Player[] = world.players;
  let lastScene: Scene | undefined;
  let hostSkin: SkinId = "mochi";
  let settled = false;

  function handOutScene(previousWorld: SimulatedWorld): void {
    const scene = localSessionScene(world, previousWorld, hostSkin);
    if (sceneEquals(lastScene, scene)) return;
    lastScene = scene;
    onScene(scene);
  }

  function reset(): void {
    playing = false;
    movement = still;
    pendingAction = undefined;
    previousPlayers = world.players;
  }

  function pause(): void {
    reset();
    lastNow = undefined;
    accumulatorMs = 0;
  }

  function inputs(): PlayerInput[] {
    if (!playing) return [];
    const input: PlayerInput = { playerId: "host", movement };
    if (pendingAction !== undefined) input.action = pendingAction;
    return [input];
  }

  handOutScene(world);

  return {
    get world() {
      return world;
    },
    get playing() {
      return playing;
    },
    get atRest() {
      return !playing && settled;
    },
    place(playerId, position) {
      settled = false;
      if (playing || !Number.isFinite(position.x) || !Number.isFinite(position.y)) return;
      const radius = world.rules.playerRadius;
      const target = world.players.find((player) => player.id === playerId);
      if (target === undefined || world.tick < target.stunnedUntilTick) return;
      const before = world;
      const placed = {
        x: clampToInset(position.x, radius, world.bounds.width),
        y: clampToInset(position.y, radius, world.bounds.height),
      };
      world = {
        ...world,
        players: world.players.map((player) => (player === target ? { ...player, position: placed } : player)),
      };
      handOutScene(before);
    },
    setSkin(skin) {
      settled = false;
      hostSkin = skin;
      handOutScene(world);
    },
    command(command) {
      settled = false;
      if (command === "stop" || command.kind === "work") {
        reset();
      } else if (command.kind === "play") {
        reset();
        playing = true;
        lastSeq = command.seq;
      } else if (command.kind === "input" && playing && command.seq > lastSeq) {
        lastSeq = command.seq;
        movement = command.movement;
        if (command.action !== undefined) pendingAction = command.action;
      }
    },
    advanceTime(now) {
      if (!Number.isFinite(now)) throw new Error("Invalid local clock");
      const elapsedMs = lastNow === undefined ? 0 : Math.max(0, now - lastNow);
      lastNow = now;
      if (elapsedMs > stallMs) {
        reset();
        accumulatorMs = 0;
        onStall?.();
      }
      accumulatorMs += Math.min(elapsedMs, stallMs);
      for (let steps = 0; steps < maxStepsPerAdvance && accumulatorMs >= tickMs; steps += 1) {
        const before = world;
        world = stepWorld(world, inputs());
        previousPlayers = before.players;
        pendingAction = undefined;
        accumulatorMs -= tickMs;
        handOutScene(before);
        settled = worldAtRest(world);
      }
      return playing ? { previous: previousPlayers, alpha: accumulatorMs / tickMs } : undefined;
    },
    pause,
    resume() {
      settled = false;
      pause();
      lastScene = undefined;
      handOutScene(world);
    },
  };
}

function startingWorld(width: number, height: number): SimulatedWorld {
  const arena = defaultScene(Math.max(width, minArenaWidth), Math.max(height, minArenaHeight));
  const created = createWorld({ bounds: arena.bounds, rules: localWorldRules, players: arena.characters });
  // The two start facing each other.
  return {
    ...created,
    players: created.players.map((player) => (player.id === "guest" ? { ...player, facing: { x: -1, y: 0 } } : player)),
  };
}
