import { createRoot } from "react-dom/client";
import type { RoomMember, WorldSnapshot } from "../../../game/snapshot";
import { ana, at, ben, snapshot } from "../../../game/testing/snapshots";
import { Lobby } from "../../../main/lobby/Lobby";
import type { LobbyGame, LobbyOperation } from "../../../main/lobby/lobbyGame";
import type { RoomView } from "../../../main/room/roomSession";

// The lobby over a fixed room session, hosting two guests (?state=host) or visiting a friend
// (?state=guest), for the screenshots.
const cara = "cccccccc-cccc-4ccc-8ccc-cccccccccccc";
const origin = "https://pebblewick.example";

function idle<V, R = void>(data?: R): LobbyOperation<V, R> {
  return {
    isPending: false,
    error: null,
    data,
    mutateAsync: () => new Promise<R>(() => undefined),
    reset: () => undefined,
  };
}

const hosting: RoomView = {
  phase: "host",
  members: [
    { playerId: ana, nickname: "하나", role: "host", skin: "mint" },
    { playerId: ben, nickname: "둘", role: "guest", skin: "sunny" },
    { playerId: cara, nickname: "셋", role: "guest", skin: "coral" },
  ],
};
const visitingMembers: RoomMember[] = [
  { playerId: ben, nickname: "둘", role: "host", skin: "sunny" },
  { playerId: ana, nickname: "하나", role: "guest", skin: "mint" },
];
const visiting: RoomView = { phase: "guest", members: visitingMembers };
const visitSnapshot: WorldSnapshot = {
  ...snapshot({ players: [at(ana, 400, 420), at(ben, 600, 420)] }),
  members: visitingMembers,
};

const guest = new URLSearchParams(location.search).get("state") === "guest";
const view = guest ? visiting : hosting;
const game: LobbyGame = {
  view,
  room: { error: null },
  connectionBusy: false,
  focused: false,
  focus: { isPending: false },
  skin: "mint",
  nickname: "하나",
  savedNickname: "하나",
  self: view.members.find((member) => member.playerId === ana),
  subscribe: (onSnapshot) => {
    if (guest) onSnapshot(visitSnapshot);
    return () => undefined;
  },
  connect: idle(),
  join: idle(),
  returning: idle(),
  invite: idle(guest ? undefined : { link: `${origin}/join/${"q7Zk_3-Lm9Wx2Rv5Tn8Yp4Hs6Jd1Fg0Ba-Ce_Ui7Oo9"}`, expiresAt: Date.UTC(2026, 11, 21, 3) }),
  revoke: idle(),
  kick: idle(),
  clearVisitors: idle(),
  profile: idle(),
  disconnecting: idle(),
};

createRoot(document.getElementById("root") as HTMLElement).render(
  <Lobby game={game} playing={false} origin={origin} />,
);
