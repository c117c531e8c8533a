import type { Scene } from "./scene";

function finitePoint(point: { x: number; y: number }): boolean {
  return Number.isFinite(point.x) && Number.isFinite(point.y);
}

// Checked before anything of the scene is stored, so a broken scene never
// reaches the stage half-drawn.
export function validateScene(scene: Scene): void {
  const { width, height } = scene.bounds;
  if (!(Number.isFinite(width) && width > 0 && Number.isFinite(height) && height > 0)) {
    throw new Error("캐릭터 장면의 크기가 유효하지 않습니다.");
  }
  const ids = new Set(scene.characters.map((character) => character.id));
  const charactersValid =
    ids.size === scene.characters.length &&
    scene.characters.every((character) => finitePoint(character.position) && finitePoint(character.facing));
  if (!charactersValid) throw new Error("캐릭터 장면의 상태가 유효하지 않습니다.");
  const flying = [...(scene.projectiles ?? []), ...(scene.effects ?? [])];
  if (!flying.every((item) => finitePoint(item.position))) {
    throw new Error("전투 장면의 좌표가 유효하지 않습니다.");
  }
}
