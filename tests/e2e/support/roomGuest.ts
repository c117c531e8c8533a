import type { Player, WorldSnapshot } from "../../../pages/game";
import { startGameServerProcess, type GameServerProcess } from "../../../pages/net/testing/gameServerProcess";
import { probeRoomClient, type RoomClientProbe } from "../../../pages/net/testing/roomClientProbe";
import { serverOrigin } from "../../../pages/server-origin";
import { rootSize } from "./screen";

export type Point = { x: number; y: number };

// The reference game server at the origin the program's pages were built for, as `make run`
// starts it beside the program.
export function startServerForProgram(): Promise<GameServerProcess> {
  return startGameServerProcess(serverOrigin());
}

// A friend's client without a person: it joins the program's room through the invite link and
// keeps every snapshot and every end of the visit it is told about.
export class RoomGuest {
  private constructor(private readonly probe: RoomClientProbe) {}

  static async join(server: GameServerProcess, inviteLink: string): Promise<RoomGuest> {
    const probe = await probeRoomClient(server, "봇 손님");
    const token = inviteLink.slice(inviteLink.lastIndexOf("/") + 1);
    await probe.client.enter("visit:join", { version: 2, token });
    return new RoomGuest(probe);
  }

  get playerId(): string | undefined {
    return this.probe.client.playerId();
  }

  get endCodes(): (string | undefined)[] {
    return this.probe.fatals.map((fatal) => fatal.code);
  }

  lastSnapshot(): WorldSnapshot | undefined {
    return this.probe.snapshots.at(-1);
  }

  // The room's other player as the last snapshot has it.
  host(): Player | undefined {
    const snapshot = this.lastSnapshot();
    const hostId = snapshot?.members.find((member) => member.role === "host")?.playerId;
    return snapshot?.world.players.find((player) => player.id === hostId);
  }

  self(): Player | undefined {
    return this.lastSnapshot()?.world.players.find((player) => player.id === this.playerId);
  }

  hostChat(): string | undefined {
    const snapshot = this.lastSnapshot();
    const hostId = snapshot?.members.find((member) => member.role === "host")?.playerId;
    return snapshot?.chats.find((line) => line.playerId === hostId)?.current;
  }

  stop(): void {
    this.probe.client.dispose();
    this.probe.socket.disconnect();
  }
}

// Where the overlay, which fills the screen, draws a world position: the world is fitted into it
// and centred.
export function screenPointOf(position: Point, snapshot: WorldSnapshot): Point {
  const { width, height } = rootSize();
  const { bounds } = snapshot.world;
  const scale = Math.min(width / bounds.width, height / bounds.height);
  return {
    x: Math.round((width - bounds.width * scale) / 2 + position.x * scale),
    y: Math.round((height - bounds.height * scale) / 2 + position.y * scale),
  };
}
