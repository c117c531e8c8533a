import type { FormEvent } from "react";
import { Icon } from "../icons/Icon";

export type VisitPanelProps = {
  readonly link: string;
  readonly locked: boolean;
  readonly focused: boolean;
  readonly nicknameValid: boolean;
  readonly joining: boolean;
  readonly joinError: string | undefined;
  readonly onType: (link: string) => void;
  readonly onSubmit: () => void;
};

export function VisitPanel({ link, locked, focused, nicknameValid, joining, joinError, ...on }: VisitPanelProps) {
  const empty = link.trim() === "";
  const submit = (event: FormEvent): void => {
    event.preventDefault();
    on.onSubmit();
  };
  const hint = focused
    ? "집중 모드를 끄면 친구 공간에 방문할 수 있어요."
    : !locked && empty
      ? "친구에게 받은 방문 링크를 붙여넣어 주세요."
      : undefined;
  return (
    <section className="panel visit-panel" aria-labelledby="visit-heading">
      <div className="panel-heading">
        <h2 id="visit-heading">
          <Icon name="link" />
          친구에게 놀러 가기
        </h2>
      </div>
      <form onSubmit={submit} noValidate>
        <label className="field-label" htmlFor="visit-link">
          친구 방문 링크
        </label>
        <input
          id="visit-link"
          className="field"
          type="text"
          maxLength={2048}
          required
          placeholder="방문 링크를 붙여넣어 주세요"
          disabled={locked || focused}
          aria-invalid={joinError !== undefined}
          aria-describedby={joinError === undefined ? undefined : "visit-error"}
          value={link}
          onChange={(event) => on.onType(event.target.value)}
        />
        <button type="submit" className="button button-primary" disabled={locked || focused || empty || !nicknameValid}>
          <Icon name="arrow" />
          {joining ? "방문하는 중…" : "방문하기"}
        </button>
      </form>
      {hint === undefined ? null : <p className="field-help">{hint}</p>}
      {joinError === undefined ? null : (
        <p id="visit-error" className="notice notice-error" role="alert">
          {joinError}
        </p>
      )}
    </section>
  );
}
