import { deriveMotion, type Player, type RoomMember, type WorldSnapshot } from "../game";
import type { SkinId } from "../game/skinId";
import type { Scene, SceneCharacter } from "./scene";

// The format does not relate fields, so a snapshot may repeat a player id.
// Ids must be unique within a scene, or the renderer fails and takes the
// overlay down; the first player of each id is the one shown.
export function uniquePlayers(players: readonly Player[]): { player: Player; index: number }[] {
  const seen = new Set<string>();
  const unique: { player: Player; index: number }[] = [];
  players.forEach((player, index) => {
    if (seen.has(player.id)) return;
    seen.add(player.id);
    unique.push({ player, index });
  });
  return unique;
}

export function snapshotToScene(snapshot: WorldSnapshot, previous?: WorldSnapshot): Scene {
  const { world } = snapshot;
  return {
    bounds: world.bounds,
    characters: uniquePlayers(world.players).map(({ player, index }) => {
      const member = snapshot.members.find((entry) => entry.playerId === player.id);
      const before = previous?.world.players.find((entry) => entry.id === player.id);
      const moved = before !== undefined && (before.position.x !== player.position.x || before.position.y !== player.position.y);
      const character: SceneCharacter = {
        id: player.id,
        nickname: `${member?.nickname ?? "친구"} · ${index + 1}`,
        skin: memberSkin(member),
        position: player.position,
        facing: player.facing,
        motion: deriveMotion(world, player, moved),
      };
      if (player.hp !== undefined) character.hp = player.hp;
      return character;
    }),
    projectiles: world.projectiles,
    effects: world.effects,
  };
}

function memberSkin(member: RoomMember | undefined): SkinId {
  if (member?.skin !== undefined) return member.skin;
  return member?.role === "host" ? "mochi" : "mint";
}
