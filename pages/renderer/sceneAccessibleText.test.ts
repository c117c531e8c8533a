import { describe, expect, it } from "vitest";
import type { Scene, SceneCharacter } from "../scene/scene";
import { sceneAriaDescription, sceneAriaLabel } from "./sceneAccessibleText";

function character(fields: Pick<SceneCharacter, "id" | "skin" | "motion"> & Partial<SceneCharacter>): SceneCharacter {
  return { position: { x: 0, y: 0 }, facing: { x: 1, y: 0 }, ...fields };
}

const bounds = { width: 640, height: 360 };

describe("the canvas's accessible texts", () => {
  it.each([
    {
      label: "two fighters with a stone and two effects",
      scene: {
        bounds,
        characters: [
          character({ id: "host", skin: "mochi", hp: 47, motion: { kind: "walk" } }),
          character({ id: "guest", skin: "mint", hp: 0, motion: { kind: "stun" } }),
        ],
        projectiles: [{ id: "s", position: { x: 0, y: 0 } }],
        effects: [
          { id: "e1", kind: "impact", position: { x: 0, y: 0 } },
          { id: "e2", kind: "dust", position: { x: 0, y: 0 } },
        ],
      },
      ariaLabel: "모찌와 민트 캐릭터",
      description: "모찌: walk, 체력 47/50, 민트: stun, 체력 0/50, 3초 동안 기절, 돌 1개, 효과 2개",
    },
    {
      label: "an empty world",
      scene: { bounds, characters: [] },
      ariaLabel: "표시된 캐릭터 없음",
      description: "돌 0개, 효과 0개",
    },
    {
      label: "a character without hit points",
      scene: { bounds, characters: [character({ id: "x", skin: "berry", motion: { kind: "melee" } })], effects: [] },
      ariaLabel: "베리 캐릭터",
      description: "베리: melee, 돌 0개, 효과 0개",
    },
  ] satisfies { label: string; scene: Scene; ariaLabel: string; description: string }[])(
    "describes $label",
    ({ scene, ariaLabel, description }) => {
      expect(sceneAriaLabel(scene)).toBe(ariaLabel);
      expect(sceneAriaDescription(scene)).toBe(description);
    },
  );
});
