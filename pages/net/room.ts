import type { WorldSnapshot } from "../game/snapshot";
import { createRoomClientOn, type RoomClient, type RoomStatus } from "./roomClient";
import { openRoomSocket, type AccessTokenSource } from "./roomSocket";
import type { ServerErrorCode } from "./serverErrorCode";
import { serverOrigin } from "./serverOrigin";

export type { EnterEvent, PlayCommand, ProfileChange, RoomClient, RoomStatus } from "./roomClient";

export function createRoomClient(
  accessToken: AccessTokenSource,
  onSnapshot: (snapshot: WorldSnapshot) => void,
  onFatal: (message: string, code?: ServerErrorCode) => void,
  onStatus: (status: RoomStatus) => void,
): RoomClient {
  return createRoomClientOn(openRoomSocket(serverOrigin, accessToken), { onSnapshot, onFatal, onStatus });
}
