import type { RoomMember } from "../../game/snapshot";
import type { RoomView } from "../room/roomSession";
import { Icon } from "../icons/Icon";
import { VisitPreview } from "../preview/VisitPreview";
import { InviteSection } from "./InviteSection";
import type { LobbyGame } from "./lobbyGame";
import { LobbyNotice } from "./LobbyNotice";
import { failureText, phaseLabels } from "./lobbyText";
import { MemberList } from "./MemberList";
import { profileFormId } from "./ProfilePanel";

const maxMembersText = "6";

export type RoomPanelProps = {
  readonly game: LobbyGame;
  readonly view: RoomView;
  readonly guests: readonly RoomMember[];
  readonly locked: boolean;
  readonly profileLocked: boolean;
  readonly inviteLocked: boolean;
  readonly cancellable: boolean;
  readonly nicknameValid: boolean;
  readonly joinError: string | undefined;
  readonly copyNotice: string | undefined;
  readonly onCopy: (link: string) => void;
  readonly onInviteChange: (run: () => Promise<unknown>) => void;
  readonly onAskClear: () => void;
  readonly onAskDisconnect: () => void;
};

export function RoomPanel(props: RoomPanelProps) {
  const { game, view, guests, locked } = props;
  const inRoom = view.phase === "host" || view.phase === "guest";
  const hosting = view.phase === "host";
  const visiting = view.phase === "guest";
  const disconnectingNow = game.disconnecting.isPending;
  const ownErrors = hosting
    ? [game.kick.error, game.clearVisitors.error, game.invite.error, game.revoke.error].find((error) => error != null)
    : undefined;
  const viewError = view.error !== undefined && view.error !== props.joinError ? view.error : undefined;

  return (
    <section className="panel room-panel" aria-labelledby="room-heading">
      <div className="panel-heading">
        <h2 id="room-heading">{visiting ? "방문 중인 공간" : "내 공간"}</h2>
        {inRoom ? (
          <span className="room-capacity" aria-label={`최대 6명 중 ${String(view.members.length)}명 참여 중`}>
            <Icon name="people" />
            {view.members.length} / {maxMembersText}
          </span>
        ) : null}
      </div>
      <p className="room-status" data-connected={inRoom}>
        <span className="status-dot" aria-hidden="true" />
        {disconnectingNow ? "연결을 정리하는 중…" : phaseLabels[view.phase]}
      </p>
      {inRoom ? null : (
        <div className="room-empty">
          <p>내 공간을 열고 방문 링크로 친구를 초대해요. 최대 6명이 함께할 수 있어요.</p>
          <button
            type="submit"
            form={profileFormId}
            className="button button-primary"
            disabled={props.profileLocked || !props.nicknameValid}
          >
            <Icon name="arrow" />
            {game.connect.isPending || view.phase === "connecting" ? "연결하는 중…" : "내 공간 연결"}
          </button>
        </div>
      )}
      {props.cancellable ? (
        <button type="button" className="button button-quiet" onClick={() => void game.disconnecting.mutateAsync().catch(() => undefined)}
        >
          연결 취소
        </button>
      ) : null}
      {inRoom ? (
        <MemberList
          members={view.members}
          selfId={game.self?.playerId}
          hosting={hosting}
          locked={locked}
          kickingId={game.kick.isPending ? game.kick.variables : undefined}
          onKick={(playerId) => void game.kick.mutateAsync(playerId).catch(() => undefined)}
        />
      ) : null}
      {hosting ? (
        <InviteSection
          invite={game.invite.data}
          focused={game.focused}
          locked={props.inviteLocked}
          issuing={game.invite.isPending}
          revoking={game.revoke.isPending}
          copyNotice={props.copyNotice}
          onIssue={() => props.onInviteChange(() => game.invite.mutateAsync())}
          onCopy={props.onCopy}
          onRevoke={() => props.onInviteChange(() => game.revoke.mutateAsync())}
        />
      ) : null}
      {hosting && guests.length > 0 ? (
        <button type="button" className="button button-danger" disabled={locked} onClick={props.onAskClear}>
          {game.clearVisitors.isPending ? "내보내는 중…" : "모두 내보내기"}
        </button>
      ) : null}
      {hosting ? (
        <button
          type="button"
          className="button button-quiet"
          disabled={props.inviteLocked}
          onClick={() =>
            guests.length > 0 ? props.onAskDisconnect() : void game.disconnecting.mutateAsync().catch(() => undefined)
          }
        >
          공간 연결 끊기
        </button>
      ) : null}
      {visiting ? (
        <>
          <VisitPreview subscribe={game.subscribe} />
          <button
            type="button"
            className="button button-secondary"
            disabled={props.profileLocked}
            onClick={() => void game.returning.mutateAsync().catch(() => undefined)}
          >
            <Icon name="arrow" />
            {game.returning.isPending ? "돌아가는 중…" : "내 공간으로 돌아가기"}
          </button>
        </>
      ) : null}
      <LobbyNotice text={view.notice} />
      <LobbyNotice text={viewError} alert />
      <LobbyNotice text={failureText(game.disconnecting.error) ?? failureText(ownErrors)} alert />
      <LobbyNotice text={inRoom ? failureText(game.room.error) : undefined} alert />
    </section>
  );
}
