import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { defaultControlBindings } from "../../host/controls";
import { startLocalPlay } from "../../host/localGame";
import { traceMark } from "../../scene/trace";
import { ControlSettingsPanel } from "../controls/ControlSettingsPanel";
import { shortcutDisplay } from "../controls/controlKeys";
import { Icon } from "../icons/Icon";
import { Lobby } from "../lobby/Lobby";
import { usePlayControl } from "../play/usePlayControl";
import { useRoomSession } from "../room/useRoomSession";
import { AppRail } from "./AppRail";
import { ExitDialog } from "./ExitDialog";
import { ModePanel } from "./ModePanel";
import { documentTitle, pageTitles, type PageName } from "./pageNames";
import { QuickGuide } from "./QuickGuide";
import { useExitFlow } from "./useExitFlow";

const playStartFailedText = "플레이를 시작하지 못했어요. 캐릭터가 보이는지 확인하고 다시 시도해 주세요.";
const shortcutUnavailableText = "단축키를 등록하지 못했어요. 플레이 버튼을 쓰거나 조작 설정에서 단축키를 바꿔 주세요.";

function ErrorNotice({ text }: { readonly text: string | undefined }) {
  return text === undefined ? null : (
    <p className="notice notice-error" role="alert">
      {text}
    </p>
  );
}

// The main window's frame: it shows the play controller's and the room session's state and
// owns no game or room logic of its own.
export function App() {
  const room = useRoomSession();
  const play = usePlayControl(room.input);
  const exit = useExitFlow(room.disconnect);
  const [page, setPage] = useState<PageName>("home");
  const [playStartError, setPlayStartError] = useState<string | undefined>(undefined);
  const [starting, setStarting] = useState(false);
  const [focusHeadingAfterNavigation, setFocusHeadingAfterNavigation] = useState(false);
  const headingRef = useRef<HTMLHeadingElement>(null);

  // The start-up timeline (bench/startup.mjs) places the page's first render by this mark.
  useLayoutEffect(() => {
    traceMark("first render");
  }, []);

  const loaded = play.controls !== undefined && play.controls.shortcut !== "loading" ? play.controls : undefined;
  const shownBindings = loaded?.controls ?? (play.supported ? undefined : defaultControlBindings);
  const shortcutText = shownBindings === undefined ? undefined : shortcutDisplay(shownBindings.toggle);
  const startingPlay = play.busy || starting;
  const conditions = {
    playing: play.playing,
    focused: room.focused,
    focusSwitching: room.focus.isPending,
    connectionBusy: room.connectionBusy,
    insideHost: play.supported,
    controlsLoaded: loaded !== undefined,
    playAvailable: play.ready,
  };

  useEffect(() => {
    document.title = documentTitle(page);
    if (focusHeadingAfterNavigation) {
      headingRef.current?.focus();
      setFocusHeadingAfterNavigation(false);
    }
  }, [page, focusHeadingAfterNavigation]);

  const choose = (target: PageName): void => {
    if (target === page) {
      headingRef.current?.focus();
      return;
    }
    setFocusHeadingAfterNavigation(true);
    setPage(target);
  };

  // Play itself begins with the host's "local-play" event, which the play controller hears.
  const startPlay = async (): Promise<void> => {
    setStarting(true);
    setPlayStartError(undefined);
    try {
      await startLocalPlay();
    } catch (failure: unknown) {
      console.error("플레이 시작 실패", failure);
      setPlayStartError(playStartFailedText);
    } finally {
      setStarting(false);
    }
  };

  return (
    <div className="app-shell">
      <a className="skip-link" href="#main-content">
        본문으로 이동
      </a>
      <AppRail page={page} onChoose={choose} />
      <div className="app-workspace">
        <header className="app-header">
          <span className="wordmark">
            Pebblewick<span className="text-accent">.</span>
          </span>
          {play.supported ? (
            <button
              type="button"
              className="button button-quiet"
              disabled={exit.closing}
              onClick={() => exit.requestExit(false)}
            >
              <Icon name="exit" />
              {exit.closing ? "종료 중…" : "종료"}
            </button>
          ) : null}
        </header>
        <main id="main-content" className="app-content" tabIndex={-1}>
          <h1 className="page-title" tabIndex={-1} ref={headingRef}>
            {pageTitles[page]}
          </h1>
          <ErrorNotice text={exit.exitError} />
          <ModePanel
            conditions={conditions}
            startingPlay={startingPlay}
            shortcut={loaded?.shortcut === "registered" ? shortcutText : undefined}
            onPlay={() => void startPlay()}
            onFocus={() => room.focus.mutate(!room.focused)}
          />
          {loaded?.shortcut === "unavailable" ? (
            <p className="notice" role="status">
              {shortcutText} {shortcutUnavailableText}
            </p>
          ) : null}
          <ErrorNotice text={play.controlsError} />
          <ErrorNotice text={play.error ?? (play.playing ? undefined : playStartError)} />
          <div hidden={page !== "home"}>
            <Lobby game={room} playing={play.playing || startingPlay} />
            <QuickGuide bindings={shownBindings} />
          </div>
          <div hidden={page !== "settings"}>
            {loaded !== undefined ? (
              <ControlSettingsPanel controls={loaded.controls} disabled={startingPlay || play.playing} onSave={play.save} />
            ) : null}
            {play.supported ? null : <p className="notice">데스크톱 앱에서 조작키를 설정할 수 있어요.</p>}
          </div>
        </main>
      </div>
      <ExitDialog
        dialogRef={exit.dialogRef}
        cancelRef={exit.cancelRef}
        exitError={exit.exitError}
        onConfirm={() => exit.requestExit(true)}
      />
    </div>
  );
}
