import { ControlSettingsPanel } from "./controls/ControlSettingsPanel";
import { usePlayControl } from "./play/usePlayControl";

// The main window's page until its full shell exists: the play controller runs for the whole
// page, and the control settings show once the bindings have loaded.
export function MainPage() {
  const play = usePlayControl();
  const loaded = play.controls !== undefined && play.controls.shortcut !== "loading" ? play.controls : undefined;

  return (
    <main id="main-content">
      <h1>Pebblewick</h1>
      {play.controlsError !== undefined && (
        <p className="notice notice-error" role="alert">
          {play.controlsError}
        </p>
      )}
      {play.error !== undefined && (
        <p className="notice notice-error" role="alert">
          {play.error}
        </p>
      )}
      {!play.supported && <p className="notice">데스크톱 앱에서 조작키를 설정할 수 있어요.</p>}
      {loaded !== undefined && (
        <ControlSettingsPanel controls={loaded.controls} disabled={play.playing || play.busy} onSave={play.save} />
      )}
    </main>
  );
}
