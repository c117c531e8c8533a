import { Icon } from "../icons/Icon";
import { modePanelTexts, playButtonDisabled, type ModeConditions } from "./modePanelText";

export type ModePanelProps = {
  readonly conditions: ModeConditions;
  readonly startingPlay: boolean;
  // Shown on the play button only while the host holds the hotkey.
  readonly shortcut: string | undefined;
  readonly onPlay: () => void;
  readonly onFocus: () => void;
};

function playLabel(startingPlay: boolean, playing: boolean): string {
  if (startingPlay) return "플레이 시작 중…";
  return playing ? "플레이 중" : "플레이 시작";
}

export function ModePanel({ conditions, startingPlay, shortcut, onPlay, onFocus }: ModePanelProps) {
  const texts = modePanelTexts(conditions);
  const switchDisabled = conditions.connectionBusy || conditions.focusSwitching;
  return (
    <section className="mode-panel" aria-label="플레이와 집중 모드">
      <div className="min-w-0 flex-1 max-[700px]:basis-full">
        <p id="play-mode" className="text-sm font-semibold" role="status">
          {texts.mode}
        </p>
        <p id="play-help" className="mt-1 text-xs text-muted-foreground">
          {texts.help}
        </p>
      </div>
      <div className="flex flex-wrap items-center gap-2">
        <button
          type="button"
          className="button button-primary"
          aria-describedby="play-help"
          disabled={playButtonDisabled({ ...conditions, startingPlay })}
          onClick={onPlay}
        >
          <Icon name="controls" />
          {playLabel(startingPlay, conditions.playing)}
          {shortcut === undefined || conditions.playing ? null : <kbd>{shortcut}</kbd>}
        </button>
        <button
          type="button"
          className="button button-secondary focus-button"
          role="switch"
          aria-checked={conditions.focused}
          aria-describedby="play-help"
          disabled={switchDisabled}
          onClick={onFocus}
        >
          <span className="switch-track" aria-hidden="true">
            <span />
          </span>
          집중 모드
        </button>
      </div>
    </section>
  );
}
