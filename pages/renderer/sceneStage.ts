import type { Container } from "pixi.js";
import type { SkinId } from "../game/skinId";
import { fitLayout } from "../scene/fitLayout";
import type { InterpolationHint } from "../scene/localSessionTypes";
import type { Scene, SceneEffect } from "../scene/scene";
import { createCharacterCaption, type CharacterCaption } from "./characterCaption";
import { createCharacterView, type CharacterView } from "./characterView";
import { createFlyingSprite, type FlyingSprite } from "./flyingSprite";
import type { RendererFrames } from "./rendererFrames";
import type { MarkChanged } from "./stageChanges";

export type SurfaceSize = { width: number; height: number };

export type SceneStage = {
  draw(scene: Scene, reduced: boolean, running: boolean): void;
  layout(surface: SurfaceSize, hint?: InterpolationHint): void;
  syncMotion(reduced: boolean, running: boolean): void;
  update(deltaMS: number): void;
  readonly playing: boolean;
  // Milliseconds until any playing animation shows its next frame; Infinity when none plays.
  readonly msToNextFrame: number;
  destroy(): void;
};

type DrawnCharacter = { skin: SkinId; view: CharacterView; caption: CharacterCaption };

const stoneCellUnits = 32;
const effectCellUnits = 64;
const stoneFrameMs = 120;
const effectFrameMs = 75;

// Every character's sheet must be loaded before a scene with it is drawn.
export function createSceneStage(stage: Container, frames: RendererFrames, changed: MarkChanged): SceneStage {
  const characters = new Map<string, DrawnCharacter>();
  const stones = new Map<string, FlyingSprite>();
  const effects = new Map<string, FlyingSprite>();
  let drawn: Scene | undefined;

  function dropCharacter(id: string, entry: DrawnCharacter): void {
    entry.view.destroy();
    entry.caption.destroy();
    characters.delete(id);
    changed();
  }

  function makeCharacter(skin: SkinId): DrawnCharacter {
    const skinFrames = frames.characters.frames(skin);
    if (skinFrames === undefined) throw new Error("캐릭터 에셋이 없습니다.");
    const view = createCharacterView(skinFrames, frames.stun, changed);
    const caption = createCharacterCaption(changed);
    stage.addChild(view.container, caption.container);
    changed();
    return { skin, view, caption };
  }

  // Sprites come and go with their ids only: a sprite whose id stays keeps
  // its playback, so an effect plays once however often the scene is drawn.
  function syncIds<Item extends { id: string }>(
    sprites: Map<string, FlyingSprite>,
    items: readonly Item[],
    make: (item: Item) => FlyingSprite,
    reduced: boolean,
    running: boolean,
  ): void {
    const ids = new Set(items.map((item) => item.id));
    for (const [id, sprite] of sprites) {
      if (ids.has(id)) continue;
      sprite.destroy();
      sprites.delete(id);
      changed();
    }
    for (const item of items) {
      if (sprites.has(item.id)) continue;
      const sprite = make(item);
      stage.addChild(sprite.sprite);
      changed();
      sprite.sync(reduced, running);
      sprites.set(item.id, sprite);
    }
  }

  function makeEffect(effect: SceneEffect): FlyingSprite {
    const impact = effect.kind === "impact";
    return createFlyingSprite({
      label: `effect:${effect.id}`,
      frames: impact ? frames.impact : frames.dust,
      frameMs: effectFrameMs,
      loops: false,
      hiddenWhenReduced: !impact,
      changed,
    });
  }

  function allSprites(): FlyingSprite[] {
    return [...stones.values(), ...effects.values()];
  }

  return {
    draw(scene, reduced, running) {
      drawn = scene;
      const ids = new Set(scene.characters.map((character) => character.id));
      for (const [id, entry] of characters) {
        if (!ids.has(id)) dropCharacter(id, entry);
      }
      for (const character of scene.characters) {
        const existing = characters.get(character.id);
        if (existing !== undefined && existing.skin !== character.skin) dropCharacter(character.id, existing);
        const entry = characters.get(character.id) ?? makeCharacter(character.skin);
        characters.set(character.id, entry);
        entry.view.apply(character, reduced, running);
        entry.caption.apply(character);
      }
      syncIds(
        stones,
        scene.projectiles ?? [],
        (projectile) =>
          createFlyingSprite({
            label: `stone:${projectile.id}`,
            frames: frames.stones,
            frameMs: stoneFrameMs,
            loops: true,
            hiddenWhenReduced: false,
            changed,
          }),
        reduced,
        running,
      );
      syncIds(effects, scene.effects ?? [], makeEffect, reduced, running);
    },
    layout(surface, hint) {
      if (drawn === undefined) return;
      const { scale, left, top, size } = fitLayout(drawn.bounds, surface.width, surface.height);
      const alpha = hint?.alpha ?? 1;
      drawn.characters.forEach((character, index) => {
        const entry = characters.get(character.id);
        if (entry === undefined) return;
        // Matched by index: the hint lists the players in the world's order.
        const from = hint?.previous[index]?.position ?? character.position;
        const x = left + (from.x + (character.position.x - from.x) * alpha) * scale;
        const y = top + (from.y + (character.position.y - from.y) * alpha) * scale;
        entry.view.layout(x, y, size);
        entry.caption.place({ x, y, size, width: surface.width, height: surface.height });
      });
      for (const projectile of drawn.projectiles ?? []) {
        const { x, y } = projectile.position;
        stones.get(projectile.id)?.place(left + x * scale, top + y * scale, stoneCellUnits * scale);
      }
      for (const effect of drawn.effects ?? []) {
        const { x, y } = effect.position;
        effects.get(effect.id)?.place(left + x * scale, top + y * scale, effectCellUnits * scale);
      }
    },
    syncMotion(reduced, running) {
      for (const { view } of characters.values()) view.syncMotion(reduced, running);
      for (const sprite of allSprites()) sprite.sync(reduced, running);
    },
    update(deltaMS) {
      for (const { view } of characters.values()) view.update({ deltaMS });
      for (const sprite of allSprites()) sprite.update(deltaMS);
    },
    get playing() {
      return [...characters.values()].some(({ view }) => view.playing) || allSprites().some((sprite) => sprite.playing);
    },
    get msToNextFrame() {
      const views = [...characters.values()].map(({ view }) => view.msToNextFrame);
      return Math.min(...views, ...allSprites().map((sprite) => sprite.msToNextFrame));
    },
    destroy() {
      for (const [id, entry] of characters) dropCharacter(id, entry);
      for (const sprite of allSprites()) sprite.destroy();
      stones.clear();
      effects.clear();
      drawn = undefined;
    },
  };
}
