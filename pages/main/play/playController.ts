import type { ActionKind, Movement } from "../../game";
import type { ControlsSnapshot } from "../../host/controls";
import { onControlsChanged, readControls } from "../../host/controls";
import type { Unsubscribe } from "../../host/hostGlobal";
import {
  fetchLocalAvailable,
  onLocalKey,
  onLocalPlay,
  onLocalReset,
  sendLocalCommand,
  type LocalInputCommand,
} from "../../host/localGame";
import { traceMark } from "../../scene/trace";
import { createKeyTracker } from "./keyTracker";
import { playNotices } from "./playNotices";

export type PlayView = {
  readonly ready: boolean;
  readonly playing: boolean;
  readonly busy: boolean;
  readonly error: string | undefined;
  readonly supported: boolean;
  readonly controls: ControlsSnapshot | undefined;
  readonly controlsError: string | undefined;
};

// The room session's input: it sees each command after the host took it, in the same order.
export type RoomInput = (command: LocalInputCommand) => void | Promise<void>;

export type PlayControllerOptions = {
  readonly show: (change: Partial<PlayView>) => void;
  readonly roomInput: () => RoomInput | undefined;
  // Where the page's own key messages arrive: the fallback for keys the host's capture missed.
  readonly keyTarget: EventTarget;
};

export function initialPlayView(supported: boolean): PlayView {
  return {
    ready: false,
    playing: false,
    busy: false,
    error: undefined,
    supported,
    controls: undefined,
    controlsError: undefined,
  };
}

const stillMovement: Movement = { x: 0, y: 0 };

// Thrown into a start-up sequence whose controller went away while it waited.
class Abandoned extends Error {}

function isEditable(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  if (target instanceof HTMLElement && target.isContentEditable) return true;
  return ["INPUT", "TEXTAREA", "SELECT"].includes(target.tagName);
}

// One controller per mount of the main page: its own command sequence, listeners and start-up.
// Returns the clean-up.
export function startPlayController({ show, roomInput, keyTarget }: PlayControllerOptions): () => void {
  const tracker = createKeyTracker();
  let mounted = true;
  let available = false;
  let playing = false;
  let starting = false;
  let seq = 0;
  let attempt = 0;
  let resetReceived = false;
  let chain: Promise<unknown> = Promise.resolve();
  let controlsLoaded = false;
  let controlsEventReceived = false;
  const unsubscribes: Unsubscribe[] = [];

  // Each command goes out once the one before it was answered, and reaches the room only after
  // the host took it; a failed command does not hold back the next.
  const send = (
    kind: LocalInputCommand["kind"],
    movement: Movement = stillMovement,
    action?: ActionKind,
    restore = false,
  ): Promise<void> => {
    seq += 1;
    const command: LocalInputCommand = {
      kind,
      seq,
      movement,
      ...(action === undefined ? {} : { action }),
      ...(restore ? { restore } : {}),
    };
    const sent = chain.then(async () => {
      traceMark("send", seq);
      await sendLocalCommand(command);
      traceMark("answered", seq);
      await roomInput()?.(command);
    });
    chain = sent.catch(() => undefined);
    return sent;
  };

  const stop = (restore = false): void => {
    attempt += 1;
    const wasActive = playing || starting;
    playing = false;
    starting = false;
    tracker.clear();
    if (mounted) show({ playing: false, busy: false });
    if (!wasActive) return;
    send("work", stillMovement, undefined, restore).catch((error: unknown) => {
      if (!mounted) return;
      console.error(playNotices.work.log, error);
      show({ error: playNotices.work.text });
    });
  };

  const inputFailed = (error: unknown): void => {
    if (!mounted) return;
    console.error(playNotices.input.log, error);
    show({ error: playNotices.input.text });
    stop();
  };

  const sendInput = (action?: ActionKind): void => {
    send("input", tracker.movement(), action).catch(inputFailed);
  };

  const start = (): void => {
    if (!controlsLoaded || !available || playing || starting) return;
    starting = true;
    show({ busy: true, error: undefined });
    attempt += 1;
    const startAttempt = attempt;
    const current = (): boolean => mounted && attempt === startAttempt;
    send("play").then(
      () => {
        if (!current()) return;
        starting = false;
        playing = true;
        show({ busy: false, playing: true });
      },
      (error: unknown) => {
        if (!current()) return;
        console.error(playNotices.start.log, error);
        show({ error: playNotices.start.text });
        stop();
      },
    );
  };

  const applyControls = (snapshot: ControlsSnapshot): void => {
    // New bindings always end play; they count from the next start.
    if (playing || starting) stop();
    tracker.setKeys(snapshot.controls.keys);
    controlsLoaded = snapshot.shortcut !== "loading";
    if (mounted) show({ controls: snapshot, controlsError: undefined });
  };

  const controlsFailed = (error: unknown): void => {
    if (!mounted) return;
    console.error(playNotices.controls.log, error);
    show({ controlsError: playNotices.controls.text });
  };

  const onReset = (nowAvailable: boolean): void => {
    if (!mounted) return;
    resetReceived = true;
    stop();
    available = nowAvailable;
    show(nowAvailable ? { ready: true, error: undefined } : { ready: false });
  };

  const onCaptureStarted = (): void => {
    if (!mounted || playing || starting) return;
    if (!controlsLoaded || !available) {
      // The host just started a capture that cannot lead to play: end it.
      send("work").catch(inputFailed);
      return;
    }
    start();
  };

  const onNativeKey = (code: string, down: boolean): void => {
    traceMark(down ? "local-key-down" : "local-key-up", code);
    if (!mounted || !playing) return;
    if (down) {
      const press = tracker.press(code, false);
      if (press.changed) sendInput(press.action);
    } else if (tracker.release(code)) {
      sendInput();
    }
  };

  const onKeyDown = (event: Event): void => {
    if (!playing || !(event instanceof KeyboardEvent)) return;
    if (event.code === "Escape") {
      event.preventDefault();
      stop(true);
      return;
    }
    if (isEditable(event.target)) return;
    const press = tracker.press(event.code, event.repeat, event.ctrlKey || event.altKey || event.metaKey);
    if (press.handled) event.preventDefault();
    if (press.changed) sendInput(press.action);
  };

  const onKeyUp = (event: Event): void => {
    if (!playing || !(event instanceof KeyboardEvent)) return;
    if (tracker.release(event.code)) {
      event.preventDefault();
      sendInput();
    }
  };

  const keep = async (subscription: Promise<Unsubscribe>): Promise<void> => {
    const unsubscribe = await subscription;
    if (!mounted) {
      void unsubscribe();
      throw new Abandoned();
    }
    unsubscribes.push(unsubscribe);
  };

  const followCapture = async (): Promise<void> => {
    await keep(onLocalReset(onReset));
    await keep(onLocalKey(onNativeKey, inputFailed));
    await keep(onLocalPlay(onCaptureStarted));
    const answer = await fetchLocalAvailable();
    if (!mounted || resetReceived) return;
    available = answer;
    show({ ready: answer });
  };

  const followControls = async (): Promise<void> => {
    await keep(
      onControlsChanged((snapshot) => {
        if (!mounted) return;
        controlsEventReceived = true;
        applyControls(snapshot);
      }, controlsFailed),
    );
    const snapshot = await readControls();
    if (!mounted || controlsEventReceived) return;
    applyControls(snapshot);
  };

  followCapture().catch((error: unknown) => {
    if (!mounted || error instanceof Abandoned) return;
    console.error(playNotices.overlay.log, error);
    show({ error: playNotices.overlay.text });
  });
  followControls().catch((error: unknown) => {
    if (error instanceof Abandoned) return;
    controlsFailed(error);
  });
  keyTarget.addEventListener("keydown", onKeyDown);
  keyTarget.addEventListener("keyup", onKeyUp);

  return () => {
    stop();
    mounted = false;
    keyTarget.removeEventListener("keydown", onKeyDown);
    keyTarget.removeEventListener("keyup", onKeyUp);
    for (const unsubscribe of unsubscribes.splice(0)) {
      void unsubscribe();
    }
  };
}
