import type { Scene, SceneCharacter } from "../scene/scene";
import { characterRoster } from "./roster";

function displayName(character: SceneCharacter): string {
  return characterRoster[character.skin].name;
}

export function sceneAriaLabel(scene: Scene): string {
  if (scene.characters.length === 0) return "표시된 캐릭터 없음";
  return `${scene.characters.map(displayName).join("와 ")} 캐릭터`;
}

function characterPart(character: SceneCharacter): string {
  const base = `${displayName(character)}: ${character.motion.kind}`;
  if (character.hp === undefined) return base;
  return `${base}, 체력 ${character.hp}/50${character.hp === 0 ? ", 3초 동안 기절" : ""}`;
}

export function sceneAriaDescription(scene: Scene): string {
  return [
    ...scene.characters.map(characterPart),
    `돌 ${scene.projectiles?.length ?? 0}개`,
    `효과 ${scene.effects?.length ?? 0}개`,
  ].join(", ");
}
