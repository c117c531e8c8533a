import { useState } from "react";
import { serverOrigin } from "../../net/serverOrigin";
import { characterRoster } from "../../renderer/roster";
import { ConfirmDialog } from "./ConfirmDialog";
import type { LobbyGame } from "./lobbyGame";
import { failureText, isValidNickname } from "./lobbyText";
import { ProfilePanel } from "./ProfilePanel";
import { RoomPanel } from "./RoomPanel";
import { useCopyNotice } from "./useCopyNotice";
import { usePendingSkin } from "./usePendingSkin";
import { VisitPanel } from "./VisitPanel";

export type LobbyProps = { readonly game: LobbyGame; readonly playing: boolean; readonly origin?: string };

type OpenDialog = "disconnect" | "clear" | undefined;

// The home page's room screen. It keeps only what the user is typing and picking; every change
// to the room is one of the session's actions.
export function Lobby({ game, playing, origin = serverOrigin }: LobbyProps) {
  const [editedNickname, setEditedNickname] = useState<string | undefined>(undefined);
  const [visitLink, setVisitLink] = useState("");
  const [nicknameSaved, setNicknameSaved] = useState(false);
  const [dialog, setDialog] = useState<OpenDialog>(undefined);
  const copyNotice = useCopyNotice();

  const { view } = game;
  const inRoom = view.phase === "host" || view.phase === "guest";
  const locked =
    playing || game.connectionBusy || game.focus.isPending || game.kick.isPending || game.clearVisitors.isPending;
  const profileLocked = locked || game.profile.isPending;
  const inviteLocked = profileLocked || game.invite.isPending || game.revoke.isPending;
  const skin = usePendingSkin(profileLocked, (picked) => game.profile.mutateAsync({ skin: picked }));

  const shownNickname =
    editedNickname ??
    (skin.pending === undefined ? game.nickname : (game.savedNickname ?? characterRoster[skin.pending].name));
  const nicknameValid = isValidNickname(shownNickname);
  const nicknameChanged = nicknameValid && shownNickname.trim() !== game.self?.nickname;
  const cancellable =
    !game.disconnecting.isPending &&
    (game.connect.isPending ||
      game.join.isPending ||
      game.returning.isPending ||
      view.phase === "connecting" ||
      view.phase === "reconnecting");
  const guests = view.members.filter((member) => member.role === "guest");
  const joinError = failureText(game.join.error);

  const submitProfile = (): void => {
    if (profileLocked || !nicknameValid || (inRoom && !nicknameChanged)) return;
    setNicknameSaved(false);
    if (inRoom) {
      game.profile.mutateAsync({ nickname: shownNickname }).then(
        () => {
          setEditedNickname(undefined);
          setNicknameSaved(true);
        },
        () => undefined,
      );
      return;
    }
    game.connect
      .mutateAsync({ nickname: shownNickname.trim(), edited: editedNickname !== undefined })
      .catch(() => undefined);
  };

  const submitVisit = (): void => {
    const link = visitLink.trim();
    if (profileLocked || game.focused || link === "" || !nicknameValid) return;
    game.join
      .mutateAsync({ link, nickname: shownNickname.trim(), edited: editedNickname !== undefined })
      .catch(() => undefined);
  };

  return (
    <section className="lobby-grid" aria-label="캐릭터와 공간 연결">
      {playing ? (
        <p className="notice lobby-notice" role="status">
          플레이 중에는 캐릭터와 연결을 바꿀 수 없어요. Esc를 눌러 작업 모드로 돌아와 주세요.
        </p>
      ) : null}
      <ProfilePanel
        skin={skin.pending ?? game.skin}
        nickname={shownNickname}
        valid={nicknameValid}
        locked={profileLocked}
        inRoom={inRoom}
        changed={nicknameChanged}
        saving={game.profile.isPending}
        saved={nicknameSaved && editedNickname === undefined}
        error={failureText(game.profile.error)}
        onPick={skin.pick}
        onType={(nickname) => {
          setEditedNickname(nickname);
          setNicknameSaved(false);
        }}
        onSubmit={submitProfile}
      />
      <div className="room-column">
        <RoomPanel
          game={game}
          view={view}
          guests={guests}
          locked={locked}
          profileLocked={profileLocked}
          inviteLocked={inviteLocked}
          cancellable={cancellable}
          nicknameValid={nicknameValid}
          joinError={joinError}
          copyNotice={copyNotice.notice}
          onCopy={copyNotice.copy}
          onInviteChange={(run) => {
            copyNotice.clear();
            run().catch(() => undefined);
          }}
          onAskClear={() => setDialog("clear")}
          onAskDisconnect={() => setDialog("disconnect")}
        />
        {view.phase === "guest" ? null : (
          <VisitPanel
            link={visitLink}
            locked={profileLocked}
            focused={game.focused}
            nicknameValid={nicknameValid}
            joining={game.join.isPending}
            joinError={joinError}
            onType={(link) => {
              setVisitLink(link);
              if (game.join.error != null) game.join.reset();
            }}
            onSubmit={submitVisit}
          />
        )}
        <details className="connection-details">
          <summary>연결 정보</summary>
          <p className="text-xs text-muted-foreground">서버: {origin}</p>
        </details>
      </div>
      <ConfirmDialog
        open={dialog === "disconnect"}
        title="공간 연결을 끊을까요?"
        detail="내 공간에 있는 방문자의 연결도 끊겨요."
        confirmText="연결 끊기"
        onConfirm={() => void game.disconnecting.mutateAsync().catch(() => undefined)}
        onClose={() => setDialog(undefined)}
      />
      <ConfirmDialog
        open={dialog === "clear"}
        title="방문자를 모두 내보낼까요?"
        detail={`내 공간에 있는 방문자${String(guests.length)}명의 연결이 끊겨요.`}
        confirmText="모두 내보내기"
        onConfirm={() => void game.clearVisitors.mutateAsync().catch(() => undefined)}
        onClose={() => setDialog(undefined)}
      />
    </section>
  );
}
