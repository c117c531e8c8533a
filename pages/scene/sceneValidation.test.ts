import { describe, expect, it } from "vitest";
import type { Scene, SceneCharacter } from "./scene";
import { validateScene } from "./sceneValidation";

function character(id: string, fields: Partial<SceneCharacter> = {}): SceneCharacter {
  return { id, skin: "mochi", position: { x: 1, y: 2 }, facing: { x: 1, y: 0 }, motion: { kind: "idle" }, ...fields };
}

const bounds = { width: 640, height: 360 };

describe("validateScene", () => {
  it.each([
    { label: "a width of 0", scene: { bounds: { width: 0, height: 360 }, characters: [] }, message: "캐릭터 장면의 크기가 유효하지 않습니다." },
    { label: "a negative height", scene: { bounds: { width: 640, height: -1 }, characters: [] }, message: "캐릭터 장면의 크기가 유효하지 않습니다." },
    { label: "an infinite width", scene: { bounds: { width: Infinity, height: 360 }, characters: [] }, message: "캐릭터 장면의 크기가 유효하지 않습니다." },
    { label: "a NaN height", scene: { bounds: { width: 640, height: Number.NaN }, characters: [] }, message: "캐릭터 장면의 크기가 유효하지 않습니다." },
    { label: "a repeated id", scene: { bounds, characters: [character("a"), character("a")] }, message: "캐릭터 장면의 상태가 유효하지 않습니다." },
    { label: "a position at infinity", scene: { bounds, characters: [character("a", { position: { x: Infinity, y: 0 } })] }, message: "캐릭터 장면의 상태가 유효하지 않습니다." },
    { label: "a NaN facing", scene: { bounds, characters: [character("a", { facing: { x: 0, y: Number.NaN } })] }, message: "캐릭터 장면의 상태가 유효하지 않습니다." },
    { label: "a stone at NaN", scene: { bounds, characters: [], projectiles: [{ id: "s", position: { x: Number.NaN, y: 0 } }] }, message: "전투 장면의 좌표가 유효하지 않습니다." },
    { label: "an effect at infinity", scene: { bounds, characters: [], effects: [{ id: "e", kind: "dust", position: { x: 0, y: -Infinity } }] }, message: "전투 장면의 좌표가 유효하지 않습니다." },
  ] satisfies { label: string; scene: Scene; message: string }[])("refuses $label", ({ scene, message }) => {
    expect(() => validateScene(scene)).toThrow(message);
  });

  it("accepts distinct characters, a zero facing and absent lists", () => {
    expect(() => validateScene({ bounds, characters: [character("a", { facing: { x: 0, y: 0 } }), character("b")] })).not.toThrow();
  });
});
