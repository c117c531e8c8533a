import type { Player, WorldSnapshot } from "../game";
import { chatBubble, nextChatAges, type ChatAge } from "./chatAges";
import { pageFrameClock, type FrameClock } from "./frameClock";
import type { Scene, SceneCharacter } from "./scene";
import { sceneEquals } from "./sceneEquals";
import { snapshotToScene, uniquePlayers } from "./snapshotToScene";

export type SnapshotInterpolator = {
  receive(snapshot: WorldSnapshot): void;
  dispose(): void;
};

export function createSnapshotInterpolator(
  onScene: (scene: Scene) => void,
  clock: FrameClock = pageFrameClock,
): SnapshotInterpolator {
  let current: WorldSnapshot | undefined;
  let previous: WorldSnapshot | undefined;
  let receivedAt = 0;
  let pendingFrame: number | undefined;
  let lastScene: Scene | undefined;
  let chatAges = new Map<string, ChatAge>();

  function cancelPendingFrame(): void {
    if (pendingFrame === undefined) return;
    clock.cancelFrame(pendingFrame);
    pendingFrame = undefined;
  }

  function build(now: number): void {
    if (current === undefined) return;
    const base = snapshotToScene(current, previous);
    const sameWorld = previous !== undefined && previous.worldId === current.worldId ? previous.world : undefined;
    const before = sameWorld?.players;
    // However many ticks two snapshots lie apart, the move takes at most one
    // tick's time, so a late snapshot never leaves characters trailing.
    const tickMs = current.world.rules.tickMs;
    const spanMs =
      sameWorld === undefined ? 1 : Math.min(tickMs, Math.max(1, (current.world.tick - sameWorld.tick) * tickMs));
    const progress = Math.min(1, Math.max(0, (now - receivedAt) / spanMs));
    const chats = current.chats;
    const scene: Scene = {
      ...base,
      characters: base.characters.map((character) => {
        const line = chats.find((entry) => entry.playerId === character.id);
        const chat = chatBubble(line, chatAges.get(character.id), now);
        const from = before?.find((player) => player.id === character.id);
        const moved: SceneCharacter = { ...character, position: between(from, character, progress) };
        if (chat !== undefined) moved.chat = chat;
        return moved;
      }),
    };
    if (!sceneEquals(lastScene, scene)) {
      lastScene = scene;
      onScene(scene);
    }
    if (progress < 1 && before !== undefined && isMoving(current.world.players, before)) {
      pendingFrame = clock.requestFrame((time) => {
        pendingFrame = undefined;
        build(time);
      });
    }
  }

  return {
    receive(snapshot) {
      if (current !== undefined && snapshot.worldId === current.worldId && snapshot.world.tick < current.world.tick) return;
      cancelPendingFrame();
      previous = current;
      current = snapshot;
      receivedAt = clock.now();
      chatAges = nextChatAges(chatAges, snapshot.chats, receivedAt);
      build(receivedAt);
    },
    dispose() {
      cancelPendingFrame();
      current = undefined;
      previous = undefined;
      lastScene = undefined;
      chatAges = new Map();
    },
  };
}

function between(from: Player | undefined, to: SceneCharacter, progress: number): SceneCharacter["position"] {
  // The last frame lands exactly on the snapshot, free of rounding.
  if (from === undefined || progress === 1) return to.position;
  return {
    x: from.position.x + (to.position.x - from.position.x) * progress,
    y: from.position.y + (to.position.y - from.position.y) * progress,
  };
}

function isMoving(players: readonly Player[], before: readonly Player[]): boolean {
  return uniquePlayers(players).some(({ player }) => {
    const from = before.find((entry) => entry.id === player.id);
    return from !== undefined && (from.position.x !== player.position.x || from.position.y !== player.position.y);
  });
}
