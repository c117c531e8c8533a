import type { ChatBubble, Scene, SceneCharacter, SceneEffect, SceneProjectile } from "./scene";

export function sceneEquals(previous: Scene | undefined, next: Scene): boolean {
  if (previous === undefined) return false;
  if (previous.bounds.width !== next.bounds.width || previous.bounds.height !== next.bounds.height) return false;
  return (
    listEquals(previous.characters, next.characters, characterEquals) &&
    listEquals(previous.projectiles, next.projectiles, projectileEquals) &&
    listEquals(previous.effects, next.effects, effectEquals)
  );
}

// An absent list differs from an empty one: the caller decides what is drawn.
function listEquals<T>(a: readonly T[] | undefined, b: readonly T[] | undefined, equals: (x: T, y: T) => boolean): boolean {
  if (a === undefined || b === undefined) return a === b;
  if (a.length !== b.length) return false;
  return a.every((item, index) => equals(item, b[index] as T));
}

function characterEquals(a: SceneCharacter, b: SceneCharacter): boolean {
  return (
    a.id === b.id &&
    a.hp === b.hp &&
    a.skin === b.skin &&
    a.nickname === b.nickname &&
    chatEquals(a.chat, b.chat) &&
    a.position.x === b.position.x &&
    a.position.y === b.position.y &&
    a.facing.x === b.facing.x &&
    a.facing.y === b.facing.y &&
    a.motion.kind === b.motion.kind &&
    a.motion.actionId === b.motion.actionId
  );
}

function chatEquals(a: ChatBubble | undefined, b: ChatBubble | undefined): boolean {
  if (a === undefined || b === undefined) return a === b;
  return a.current === b.current && a.previous === b.previous && a.opacity === b.opacity;
}

function projectileEquals(a: SceneProjectile, b: SceneProjectile): boolean {
  return a.id === b.id && a.position.x === b.position.x && a.position.y === b.position.y;
}

// An effect plays once from where it appeared, so only a new id changes what is drawn.
function effectEquals(a: SceneEffect, b: SceneEffect): boolean {
  return a.id === b.id;
}
