import { deriveMotion } from "../game/deriveMotion";
import type { SimulatedWorld } from "../game/simulation";
import type { SkinId } from "../game/skinId";
import type { Scene } from "./scene";

// Players are matched by index: the local world never adds or removes any.
export function localSessionScene(world: SimulatedWorld, previous: SimulatedWorld, hostSkin: SkinId): Scene {
  return {
    bounds: world.bounds,
    characters: world.players.map((player, index) => {
      const before = previous.players[index];
      const moved = before === undefined || before.position.x !== player.position.x || before.position.y !== player.position.y;
      return {
        id: player.id,
        hp: player.hp,
        skin: player.id === "host" ? hostSkin : "mint",
        position: player.position,
        facing: player.facing,
        motion: deriveMotion(world, player, moved),
      };
    }),
    projectiles: world.projectiles,
    effects: world.effects,
  };
}
