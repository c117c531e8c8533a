import { describe, expect, it } from "vitest";
import type { Scene, SceneCharacter } from "./scene";
import { sceneEquals } from "./sceneEquals";

const host: SceneCharacter = {
  id: "host",
  hp: 50,
  nickname: "하늘",
  skin: "mochi",
  position: { x: 10, y: 20 },
  facing: { x: 1, y: 0 },
  motion: { kind: "melee", actionId: "host:3" },
  chat: { current: "안녕", previous: "", opacity: 1 },
};

const base: Scene = {
  bounds: { width: 320, height: 200 },
  characters: [host],
  projectiles: [{ id: "host:1:stone", position: { x: 5, y: 6 } }],
  effects: [{ id: "fx", kind: "impact", position: { x: 1, y: 2 } }],
};

function withHost(fields: Partial<SceneCharacter>): Scene {
  return { ...base, characters: [{ ...host, ...fields }] };
}

function withoutProjectiles(): Scene {
  const { projectiles: _projectiles, ...rest } = base;
  return rest;
}

function withoutChat(): Scene {
  const { chat: _chat, ...rest } = host;
  return { ...base, characters: [rest] };
}

describe("sceneEquals", () => {
  it("is false against no earlier scene", () => {
    expect(sceneEquals(undefined, base)).toBe(false);
  });

  it.each([
    { label: "a copy", next: structuredClone(base), equal: true },
    {
      label: "effects differing only in kind and position",
      next: { ...base, effects: [{ id: "fx", kind: "dust" as const, position: { x: 9, y: 9 } }] },
      equal: true,
    },
    { label: "another width", next: { ...base, bounds: { width: 321, height: 200 } }, equal: false },
    { label: "another height", next: { ...base, bounds: { width: 320, height: 201 } }, equal: false },
    { label: "no characters", next: { ...base, characters: [] }, equal: false },
    { label: "projectiles absent against a list", next: withoutProjectiles(), equal: false },
    { label: "effects empty against a list", next: { ...base, effects: [] }, equal: false },
    {
      label: "a moved stone",
      next: { ...base, projectiles: [{ id: "host:1:stone", position: { x: 5, y: 7 } }] },
      equal: false,
    },
    { label: "another effect id", next: { ...base, effects: [{ id: "fx2", kind: "impact" as const, position: { x: 1, y: 2 } }] }, equal: false },
    { label: "another id", next: withHost({ id: "guest" }), equal: false },
    { label: "another hp", next: withHost({ hp: 49 }), equal: false },
    { label: "another skin", next: withHost({ skin: "mint" }), equal: false },
    { label: "another nickname", next: withHost({ nickname: "바다" }), equal: false },
    { label: "another x", next: withHost({ position: { x: 10.5, y: 20 } }), equal: false },
    { label: "another facing y", next: withHost({ facing: { x: 1, y: -0.5 } }), equal: false },
    { label: "another motion kind", next: withHost({ motion: { kind: "throw", actionId: "host:3" } }), equal: false },
    { label: "another action id", next: withHost({ motion: { kind: "melee", actionId: "host:4" } }), equal: false },
    { label: "a faded chat", next: withHost({ chat: { current: "안녕", previous: "", opacity: 0.5 } }), equal: false },
    { label: "another previous line", next: withHost({ chat: { current: "안녕", previous: "야", opacity: 1 } }), equal: false },
    { label: "a chat gone", next: withoutChat(), equal: false },
  ])("$label: $equal", ({ next, equal }) => {
    expect(sceneEquals(base, next)).toBe(equal);
  });

  it("treats absent action ids and absent lists alike", () => {
    const still: Scene = { bounds: base.bounds, characters: [{ ...host, motion: { kind: "idle" } }] };
    expect(sceneEquals(still, structuredClone(still))).toBe(true);
    expect(sceneEquals(still, { ...still, projectiles: [] })).toBe(false);
  });
});
