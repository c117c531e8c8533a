import type { RoomInvite } from "../../net/deviceRecords";
import { Icon } from "../icons/Icon";
import { expiryText } from "./lobbyText";

export type InviteSectionProps = {
  readonly invite: RoomInvite | undefined;
  readonly focused: boolean;
  readonly locked: boolean;
  readonly issuing: boolean;
  readonly revoking: boolean;
  readonly copyNotice: string | undefined;
  readonly onIssue: () => void;
  readonly onCopy: (link: string) => void;
  readonly onRevoke: () => void;
};

export function InviteSection({ invite, focused, locked, issuing, revoking, copyNotice, ...on }: InviteSectionProps) {
  return (
    <div className="invite-section">
      <p className="field-help">
        링크를 가진 누구나 승인 없이 방문할 수 있어요.
        {focused ? " 집중 모드를 끄면 친구가 방문할 수 있어요." : null}
      </p>
      {invite === undefined ? (
        <button type="button" className="button button-secondary" disabled={locked} onClick={on.onIssue}>
          <Icon name="link" />
          {issuing ? "발급 중…" : "방문 링크 생성"}
        </button>
      ) : (
        <>
          <label className="field-label" htmlFor="invite-link">
            내 방문 링크
          </label>
          <input
            id="invite-link"
            className="field"
            readOnly
            value={invite.link}
            onFocus={(event) => event.currentTarget.select()}
          />
          <button type="button" className="button button-secondary" onClick={() => on.onCopy(invite.link)}>
            <Icon name="link" />
            링크 복사
          </button>
          {copyNotice === undefined ? null : (
            <p className="text-accent" role="status">
              {copyNotice}
            </p>
          )}
          <details className="link-management">
            <summary>링크 관리</summary>
            <p>{expiryText(invite.expiresAt)}</p>
            <p>재발급하거나 폐기하면 기존 링크로는 새로 방문할 수 없어요.</p>
            <button type="button" className="button button-quiet" disabled={locked} onClick={on.onIssue}>
              {issuing ? "발급 중…" : "링크 재발급"}
            </button>
            <button type="button" className="button button-quiet" disabled={locked} onClick={on.onRevoke}>
              {revoking ? "폐기 중…" : "링크 폐기"}
            </button>
          </details>
        </>
      )}
    </div>
  );
}
