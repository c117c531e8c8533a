import type { FormEvent } from "react";
import type { SkinId } from "../../game/skinId";
import { CharacterPicker } from "../character/CharacterPicker";
import { LobbyNotice } from "./LobbyNotice";

export const profileFormId = "profile-form";

export type ProfilePanelProps = {
  readonly skin: SkinId;
  readonly nickname: string;
  readonly valid: boolean;
  readonly locked: boolean;
  readonly inRoom: boolean;
  readonly changed: boolean;
  readonly saving: boolean;
  readonly saved: boolean;
  readonly error: string | undefined;
  readonly onPick: (skin: SkinId) => void;
  readonly onType: (nickname: string) => void;
  readonly onSubmit: () => void;
};

export function ProfilePanel(props: ProfilePanelProps) {
  const { valid, locked } = props;
  const submit = (event: FormEvent): void => {
    event.preventDefault();
    props.onSubmit();
  };
  return (
    <section className="panel profile-panel" aria-labelledby="profile-heading">
      <div className="panel-heading">
        <h2 id="profile-heading">나의 캐릭터</h2>
      </div>
      <CharacterPicker skin={props.skin} disabled={locked} onChange={props.onPick} />
      <form id={profileFormId} onSubmit={submit} noValidate>
        <label className="field-label" htmlFor="nickname">
          닉네임
        </label>
        <input
          id="nickname"
          className="field"
          required
          autoComplete="nickname"
          disabled={locked}
          aria-invalid={!valid}
          aria-describedby="nickname-help"
          value={props.nickname}
          onChange={(event) => props.onType(event.target.value)}
        />
        <p id="nickname-help" className={valid ? "field-help" : "field-help text-danger"}>
          {valid ? "1~24자로 입력해 주세요." : "닉네임은 앞뒤 공백을 빼고 1~24자여야 해요."}
        </p>
        {props.inRoom ? (
          <button type="submit" className="button button-secondary" disabled={locked || !props.changed}>
            {props.saving ? "저장 중…" : "닉네임 저장"}
          </button>
        ) : null}
      </form>
      {props.saved ? (
        <p className="text-accent" role="status">
          닉네임을 저장했어요.
        </p>
      ) : null}
      <LobbyNotice text={props.error} alert />
    </section>
  );
}
