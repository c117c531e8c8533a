import type { Bounds, CharacterMotion, Vec2 } from "../game";
import type { SkinId } from "../game/skinId";

export type { CharacterMotion, CharacterMotionKind } from "../game";

export type ChatBubble = {
  current: string;
  previous: string;
  opacity: number;
};

export type SceneCharacter = {
  id: string;
  hp?: number;
  nickname?: string;
  skin: SkinId;
  position: Vec2;
  facing: Vec2;
  motion: CharacterMotion;
  chat?: ChatBubble;
};

// Producers hand over the world's own projectile and effect records; only
// these fields are drawn, the rest travel along unread.
export type SceneProjectile = {
  id: string;
  position: Vec2;
};

export type SceneEffect = {
  id: string;
  kind: "impact" | "dust";
  position: Vec2;
};

export type Scene = {
  bounds: Bounds;
  characters: readonly SceneCharacter[];
  projectiles?: readonly SceneProjectile[];
  effects?: readonly SceneEffect[];
};

export type FitLayout = {
  scale: number;
  left: number;
  top: number;
  size: number;
};
