import type { LocalCommand } from "../game/localCommand";
import type { SkinId } from "../game/skinId";
import { onCharacterDrag, placeOwnCharacter, sendDragRegions, type CharacterDrag } from "../host/dragRegions";
import { onLocalInput, reportOverlayReady } from "../host/localGame";
import { subscribeNetworkState, type NetworkStateRecord } from "../host/networkState";
import type { SceneRenderer } from "../renderer/sceneRenderer";
import { subscribeCharacterChoice } from "../scene/characterChoice";
import { fitLayout } from "../scene/fitLayout";
import { traceMark } from "../scene/trace";
import { createLocalSession } from "../scene/localSession";
import { localWorldRules } from "../scene/localSessionTypes";
import type { Scene } from "../scene/scene";
import { createSnapshotInterpolator } from "../scene/snapshotInterpolator";
import { characterRegions } from "./characterRegions";
import { dragTarget, type DragAnchor } from "./dragTarget";
import { isDraggable, overlayModeOf, type OverlayMode } from "./overlayMode";
import { createRegionSender } from "./regionSender";

type Unsubscribe = () => unknown;

// Rejections of a placement that only mean "not now": play started, or the room changed.
const ignoredPlaceCodes: readonly unknown[] = ["WORK_ONLY", "OWN_CHARACTER_ONLY"];

function isPageVisible(): boolean {
  return document.visibilityState === "visible";
}

function endSubscription(unsubscribe: Unsubscribe): void {
  // The page is tearing this down; a failed unlisten leaves nothing the page could repair.
  void Promise.resolve()
    .then(unsubscribe)
    .catch(() => undefined);
}

// Wires the host events, the local session, the snapshot interpolator and the renderer
// together; returns the dispose function.
export function createOverlayController(
  host: HTMLElement,
  renderer: SceneRenderer,
  onError: (error: unknown) => void,
  onPlayChange?: (playing: boolean) => void,
): () => void {
  let disposed = false;
  let mode: OverlayMode = "local";
  let playing = false;
  let ownPlayerId: string | undefined;
  let lastScene: Scene | undefined;
  let anchor: DragAnchor | undefined;
  let skin: SkinId = "mochi";
  let tickInterval: ReturnType<typeof setInterval> | undefined;
  // When the beat last woke, until its first beat has read the session's clock.
  let wokeAt: number | undefined;
  let listeningToPage = false;
  let regionFailureLogged = false;
  const subscriptions: Unsubscribe[] = [];

  const report = (error: unknown): void => {
    if (!disposed) onError(error);
  };

  // A refused list leaves the host's earlier one in place; the characters keep being drawn, so
  // a refusal (a start-up race, a geometry read) is no reason to take the overlay down.
  const regions = createRegionSender(sendDragRegions, (error) => {
    if (regionFailureLogged) return;
    regionFailureLogged = true;
    console.error("드래그 영역 전송 실패", error);
  });

  function refreshDragRegions(): void {
    if (disposed) return;
    // The host clears its list when the overlay hides; a hidden page must not bring it back.
    const draggable = lastScene !== undefined && !playing && isPageVisible();
    regions.submit(
      draggable && lastScene !== undefined
        ? characterRegions(lastScene, { width: host.clientWidth, height: host.clientHeight }, mode, ownPlayerId)
        : [],
    );
  }

  function onScene(scene: Scene): void {
    traceMark("scene");
    lastScene = scene;
    renderer.update(scene);
    if (!playing) refreshDragRegions();
  }

  function reportReady(ready: boolean): void {
    reportOverlayReady(ready).catch(report);
  }

  function localTick(time: number) {
    try {
      return session.advanceTime(time);
    } catch (error: unknown) {
      session.pause();
      report(error);
      return undefined;
    }
  }

  function switchPlay(value: boolean): void {
    playing = value;
    anchor = undefined;
    renderer.setPlaying(value, value && mode === "local" ? localTick : undefined);
    onPlayChange?.(value);
    refreshDragRegions();
    keepBeat();
  }

  function onStall(): void {
    traceMark("stall");
    switchPlay(false);
    reportReady(true);
  }

  const session = createLocalSession(host.clientWidth, host.clientHeight, onScene, onStall);
  const interpolator = createSnapshotInterpolator(onScene);

  function onVisibility(): void {
    if (!isPageVisible()) {
      switchPlay(false);
      session.pause();
    } else {
      refreshDragRegions();
      keepBeat();
    }
    reportReady(isPageVisible());
  }

  function onLocalCommand(command: LocalCommand): void {
    traceMark("local-input", command === "stop" ? command : command.seq);
    if (command === "stop" || command.kind === "work") {
      switchPlay(false);
    } else if (command.kind === "play") {
      switchPlay(mode !== "recovering");
    }
    if (mode === "local") session.command(command);
    keepBeat();
  }

  function onSkin(next: SkinId): void {
    skin = next;
    if (mode === "local") session.setSkin(next);
    keepBeat();
  }

  function onNetwork(record: NetworkStateRecord): void {
    traceMark("network-world", record.snapshot?.world.tick);
    const previous = mode;
    mode = overlayModeOf(record.mode);
    ownPlayerId = record.playerId;
    if (mode !== previous) switchPlay(false);
    if (mode === "local") {
      if (previous !== "local") {
        interpolator.dispose();
        session.setSkin(skin);
        session.resume();
      }
      keepBeat();
      return;
    }
    session.pause();
    if (record.snapshot === null) {
      interpolator.dispose();
      onScene({ bounds: session.world.bounds, characters: [] });
    } else {
      interpolator.receive(record.snapshot);
    }
  }

  function onDrag(drag: CharacterDrag): void {
    const scene = lastScene;
    if (playing || scene === undefined || !isDraggable(mode, drag.id, ownPlayerId)) {
      anchor = undefined;
      return;
    }
    const character = scene.characters.find((candidate) => candidate.id === drag.id);
    if (character === undefined || character.motion.kind === "stun" || character.motion.kind === "hit") {
      anchor = undefined;
      return;
    }
    if (drag.phase === "start") {
      const { scale } = fitLayout(scene.bounds, host.clientWidth, host.clientHeight);
      anchor = { id: drag.id, position: character.position, scale };
      return;
    }
    if (anchor === undefined || anchor.id !== drag.id || !(anchor.scale > 0)) return;
    const position = dragTarget(anchor, drag.dx, drag.dy, scene.bounds, localWorldRules.playerRadius);
    if (mode === "local") {
      session.place(drag.id, position);
      keepBeat();
    } else {
      placeOwnCharacter(drag.id, position).catch((error: unknown) => {
        if (!ignoredPlaceCodes.includes(error)) report(error);
      });
    }
    if (drag.phase === "end") anchor = undefined;
  }

  function onBeat(): void {
    traceMark("beat");
    if (isPageVisible() && mode === "local" && !playing) {
      // The session counts time from its first clock reading; taken only now, it would throw
      // away the beat's first tick, and what woke the beat would show a tick late.
      if (wokeAt !== undefined) localTick(wokeAt);
      localTick(performance.now());
    }
    wokeAt = undefined;
    // The clock starts afresh with the next beat, which must not count the rest as a stall.
    if (session.atRest) session.pause();
    keepBeat();
  }

  // The beat steps the local world while it stands on the desktop. A world at rest changes
  // nothing drawn until someone acts, so the beat stops there and starts again with the next
  // command, drag or skin, instead of waking the page twenty times a second for nothing.
  function keepBeat(): void {
    const wanted = listeningToPage && !disposed && isPageVisible() && mode === "local" && !playing && !session.atRest;
    if (wanted && tickInterval === undefined) {
      wokeAt = performance.now();
      tickInterval = setInterval(onBeat, localWorldRules.tickMs);
    }
    if (!wanted && tickInterval !== undefined) {
      clearInterval(tickInterval);
      tickInterval = undefined;
      wokeAt = undefined;
    }
  }

  // Events may still arrive while an unlisten is on its way; after disposal they change nothing.
  function whileLive<T>(handler: (value: T) => void): (value: T) => void {
    return (value) => {
      if (!disposed) handler(value);
    };
  }

  function keep(unsubscribe: Unsubscribe): boolean {
    if (disposed) {
      endSubscription(unsubscribe);
      return false;
    }
    subscriptions.push(unsubscribe);
    return true;
  }

  async function start(): Promise<void> {
    if (!keep(await onLocalInput(whileLive(onLocalCommand)))) return;
    if (!keep(await onCharacterDrag(whileLive(onDrag)))) return;
    if (!keep(subscribeCharacterChoice(whileLive(onSkin)))) return;
    if (!keep(await subscribeNetworkState(whileLive(onNetwork)))) return;
    document.addEventListener("visibilitychange", onVisibility);
    window.addEventListener("resize", refreshDragRegions);
    listeningToPage = true;
    onVisibility();
  }

  start().catch(report);

  return function dispose(): void {
    if (disposed) return;
    disposed = true;
    switchPlay(false);
    session.pause();
    if (listeningToPage) {
      document.removeEventListener("visibilitychange", onVisibility);
      window.removeEventListener("resize", refreshDragRegions);
    }
    for (const unsubscribe of subscriptions.splice(0)) endSubscription(unsubscribe);
    regions.stop();
    sendDragRegions([]).catch((error: unknown) => console.error("드래그 영역 정리 실패", error));
    interpolator.dispose();
    reportOverlayReady(false).catch((error: unknown) => console.error("Local status cleanup failed", error));
  };
}
