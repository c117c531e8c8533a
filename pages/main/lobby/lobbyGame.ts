import type { SkinId } from "../../game/skinId";
import type { RoomMember, WorldSnapshot } from "../../game/snapshot";
import type { RoomInvite } from "../../net/deviceRecords";
import type { RoomView } from "../room/roomSession";
import type { JoinRequest, ProfileRequest } from "../room/useRoomSession";
import type { StartOptions } from "../room/roomSession";

// One room-session action as the lobby sees it: whether it runs, how it last failed, and a way
// to run it. Failures are shown from `error`, so a run's own rejection is only awaited.
export type LobbyOperation<Variables, Result = void> = {
  readonly isPending: boolean;
  readonly error: unknown;
  readonly data?: Result | undefined;
  readonly variables?: Variables | undefined;
  readonly mutateAsync: (variables: Variables) => Promise<Result>;
  readonly reset: () => void;
};

// The part of the room session the lobby reads; the session hook's result has this shape.
export type LobbyGame = {
  readonly view: RoomView;
  readonly room: { readonly error: unknown };
  readonly connectionBusy: boolean;
  readonly focused: boolean;
  readonly focus: { readonly isPending: boolean };
  readonly skin: SkinId;
  readonly nickname: string;
  readonly savedNickname: string | undefined;
  readonly self: RoomMember | undefined;
  readonly subscribe: (onSnapshot: (snapshot: WorldSnapshot) => void) => () => void;
  readonly connect: LobbyOperation<StartOptions>;
  readonly join: LobbyOperation<JoinRequest>;
  readonly returning: LobbyOperation<void>;
  readonly invite: LobbyOperation<void, RoomInvite>;
  readonly revoke: LobbyOperation<void>;
  readonly kick: LobbyOperation<string>;
  readonly clearVisitors: LobbyOperation<void>;
  readonly profile: LobbyOperation<ProfileRequest>;
  readonly disconnecting: LobbyOperation<void>;
};
