import type { RoomMember } from "../../game/snapshot";
import { CharacterPortrait } from "../character/CharacterPortrait";

export type MemberListProps = {
  readonly members: readonly RoomMember[];
  readonly selfId: string | undefined;
  readonly hosting: boolean;
  readonly locked: boolean;
  readonly kickingId: string | undefined;
  readonly onKick: (playerId: string) => void;
};

export function MemberList({ members, selfId, hosting, locked, kickingId, onKick }: MemberListProps) {
  return (
    <ul className="member-list" aria-label="공간 참여자">
      {members.map((member) => (
        <li key={member.playerId}>
          <span className="member-avatar">
            {member.skin === undefined ? [...member.nickname][0] : <CharacterPortrait skin={member.skin} />}
          </span>
          <span className="min-w-0 flex-1">
            {member.nickname}
            {member.playerId === selfId ? " (나)" : null}
          </span>
          <span className="text-xs text-muted-foreground">{member.role === "host" ? "호스트" : "방문자"}</span>
          {hosting && member.role === "guest" ? (
            <button
              type="button"
              className="button button-quiet"
              aria-label={`${member.nickname} 내보내기`}
              disabled={locked}
              onClick={() => onKick(member.playerId)}
            >
              {kickingId === member.playerId ? "내보내는 중…" : "내보내기"}
            </button>
          ) : null}
        </li>
      ))}
    </ul>
  );
}
