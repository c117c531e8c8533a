// The bystander's process: a room of genuine clients, a host and a guest who joined by its invite,
// playing while the attack runs. It times the snapshots both receive, and tries a newcomer when asked.
import type { Bounds } from "../../pages/game/records";
import { startBystanderPlayer } from "./bystanderPlayer.mts";
import { serveParent, type Message } from "./childChannel.mts";
import { prepareNewcomers, type ProbeFigures } from "./newClientProbe.mts";
import { createSnapshotGaps, type Phase } from "./snapshotGaps.mts";

const bounds: Bounds = { width: 1920, height: 1080 };

serveParent((origin: string) => {
  const gaps = createSnapshotGaps();
  const players: Awaited<ReturnType<typeof startBystanderPlayer>>[] = [];
  let tryNewcomers: (() => Promise<ProbeFigures>) | undefined;
  return {
    async prepare() {
      const host = await startBystanderPlayer(origin, "구경꾼 호스트", () => gaps.received("host"));
      players.push(host);
      await host.sit({ event: "room:host", payload: { version: 2, bounds } });
      const token = await host.inviteToken();
      const guest = await startBystanderPlayer(origin, "구경꾼 손님", () => gaps.received("guest"));
      players.push(guest);
      await guest.sit({ event: "visit:join", payload: { version: 2, token } });
      tryNewcomers = await prepareNewcomers(origin);
    },
    phase: (message: Message) => gaps.enter(message["phase"] as Phase),
    probe: () => tryNewcomers?.(),
    // The guest's network drops while a newcomer tries to get in.
    async drop() {
      const guest = players[1];
      gaps.forget("guest");
      const [comeback, newcomer] = await Promise.all([guest?.drop(), tryNewcomers?.()]);
      return { comeback, newcomer };
    },
    report() {
      const figures = gaps.report();
      for (const player of players) player.stop();
      return {
        ...figures,
        gaveUp: players.flatMap((player) => player.gaveUp()),
        failedReturns: players.flatMap((player) => player.failedReturns()),
      };
    },
  };
});
