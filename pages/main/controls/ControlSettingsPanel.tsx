import { useEffect, useId, useRef, useState, type KeyboardEvent } from "react";
import { controlActions, defaultControlBindings, type ControlAction, type ControlBindings } from "../../host/controls";
import { controlActionLabels, toggleLabel } from "./controlLabels";
import { isModifierCode, keyDisplay, sameBindings, shortcutDisplay, shortcutFromKeyEvent } from "./controlKeys";
import { validateControlBindings } from "./validateControlBindings";

type RecordTarget = ControlAction | "toggle";

export type ControlSettingsPanelProps = {
  readonly controls: ControlBindings;
  // True while play runs or starts: the host refuses new bindings then.
  readonly disabled: boolean;
  // Rejects with an error whose message is shown.
  readonly onSave: (bindings: ControlBindings) => Promise<void>;
};

function withKey(bindings: ControlBindings, target: RecordTarget, event: KeyboardEvent): ControlBindings {
  if (target === "toggle") {
    return { keys: bindings.keys, toggle: shortcutFromKeyEvent(event) };
  }
  return { keys: { ...bindings.keys, [target]: event.code }, toggle: bindings.toggle };
}

function failureMessage(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

type BindingRowProps = {
  readonly label: string;
  readonly display: string;
  readonly recording: boolean;
  readonly busy: boolean;
  readonly onToggleRecording: () => void;
  readonly onStopRecording: () => void;
  readonly onKey: (event: KeyboardEvent<HTMLButtonElement>) => void;
};

function BindingRow({ label, display, recording, busy, onToggleRecording, onStopRecording, onKey }: BindingRowProps) {
  const buttonRef = useRef<HTMLButtonElement>(null);
  // Keys reach only the focused button, and the engine takes the focus from a button that turns
  // disabled. A row that records again after the panel was busy takes the focus back, unless the
  // user has put it somewhere else meanwhile; a row that cannot have it stops recording.
  useEffect(() => {
    const button = buttonRef.current;
    if (!recording || button === null || document.activeElement === button) return;
    if (document.activeElement === null || document.activeElement === document.body) button.focus();
    if (document.activeElement !== button) onStopRecording();
  }, [recording, onStopRecording]);
  const accessibleName = recording ? `${label}: 새 키를 누르세요. Esc로 취소` : `${label}: ${display}. 눌러서 변경`;
  return (
    <div className="control-row">
      <span className="control-label">{label}</span>
      <button
        ref={buttonRef}
        type="button"
        className={recording ? "button button-secondary key-binding recording" : "button button-secondary key-binding"}
        aria-label={accessibleName}
        aria-pressed={recording}
        disabled={busy}
        // Keys reach the focused button only, whether or not the engine focuses a clicked button.
        onClick={(event) => {
          event.currentTarget.focus();
          onToggleRecording();
        }}
        // Turning disabled blurs the button: that is the panel becoming busy, not the user leaving.
        onBlur={(event) => {
          if (!event.currentTarget.disabled) onStopRecording();
        }}
        onKeyDown={onKey}
      >
        {recording ? "키를 누르세요…" : display}
      </button>
    </div>
  );
}

// The screen on which the user records new play keys and a new toggle shortcut. The working copy
// starts from `controls` and is not replaced when `controls` changes, so edits survive an event.
export function ControlSettingsPanel({ controls, disabled, onSave }: ControlSettingsPanelProps) {
  const headingId = useId();
  const [working, setWorkingCopy] = useState<ControlBindings>(() => ({
    keys: { ...controls.keys },
    toggle: controls.toggle,
  }));
  // Kept while the panel is busy, so the row records again once it is not.
  const [recordingTarget, setRecordingTarget] = useState<RecordTarget | undefined>(undefined);
  const [saving, setSaving] = useState(false);
  const [saveError, setSaveError] = useState<string | undefined>(undefined);
  const [saved, setSaved] = useState(false);

  const busy = disabled || saving;
  const recording = busy ? undefined : recordingTarget;
  const changed = !sameBindings(working, controls);
  const problem = validateControlBindings(working);

  const setWorking = (bindings: ControlBindings): void => {
    setWorkingCopy(bindings);
    setSaveError(undefined);
    setSaved(false);
  };

  const onKey = (target: RecordTarget) => (event: KeyboardEvent<HTMLButtonElement>) => {
    if (recording !== target) return;
    if (event.key === "Tab") {
      setRecordingTarget(undefined);
      return;
    }
    event.preventDefault();
    event.stopPropagation();
    // Held modifiers wait for the key they go with; a held key records only once.
    if (event.repeat || isModifierCode(event.code)) return;
    setRecordingTarget(undefined);
    const plainEscape = event.code === "Escape" && !event.ctrlKey && !event.altKey && !event.shiftKey;
    if (plainEscape) return;
    setWorking(withKey(working, target, event));
  };

  const rowProps = (target: RecordTarget) => ({
    recording: recording === target,
    busy,
    onToggleRecording: () => setRecordingTarget(recordingTarget === target ? undefined : target),
    onStopRecording: () => setRecordingTarget((current) => (current === target ? undefined : current)),
    onKey: onKey(target),
  });

  const save = async (): Promise<void> => {
    setSaving(true);
    setSaveError(undefined);
    setSaved(false);
    try {
      await onSave(working);
      setSaved(true);
    } catch (failure: unknown) {
      setSaveError(failureMessage(failure));
    } finally {
      setSaving(false);
    }
  };

  return (
    <section className="panel settings-panel" aria-labelledby={headingId}>
      <h2 id={headingId}>조작키 설정</h2>
      <p className="help">
        {disabled
          ? "Esc를 눌러 작업 모드로 돌아오면 조작키를 바꿀 수 있어요."
          : "바꿀 조작의 버튼을 누른 뒤 새 키를 눌러 주세요. Esc는 플레이 종료에 사용해요."}
      </p>
      {controlActions.map((action) => (
        <BindingRow
          key={action}
          label={controlActionLabels[action]}
          display={keyDisplay(working.keys[action])}
          {...rowProps(action)}
        />
      ))}
      <BindingRow label={toggleLabel} display={shortcutDisplay(working.toggle)} {...rowProps("toggle")} />
      {problem !== undefined && (
        <p className="notice notice-error" aria-live="polite">
          {problem}
        </p>
      )}
      {saveError !== undefined && (
        <p className="notice notice-error" role="alert">
          {saveError}
        </p>
      )}
      {saved && !changed && (
        <p className="notice" role="status">
          저장했어요. 다음 실행에도 유지돼요.
        </p>
      )}
      <div className="settings-actions">
        <button
          type="button"
          className="button button-secondary"
          disabled={busy || sameBindings(working, defaultControlBindings)}
          onClick={() => setWorking(defaultControlBindings)}
        >
          기본값으로
        </button>
        <button
          type="button"
          className="button button-secondary"
          disabled={busy || !changed}
          onClick={() => setWorking(controls)}
        >
          변경 취소
        </button>
        <button
          type="button"
          className="button button-primary"
          disabled={busy || !changed || problem !== undefined}
          onClick={() => void save()}
        >
          {saving ? "저장하는 중…" : "저장"}
        </button>
      </div>
    </section>
  );
}
