import { describe, expect, it } from "vitest";
import { ana, at, ben, snapshot } from "../game/testing/snapshots";
import { snapshotToScene } from "./snapshotToScene";

describe("snapshotToScene", () => {
  it.each([
    { label: "no member: a friend drawn as mint", members: [], nickname: "친구 · 2", skin: "mint" },
    { label: "a guest member without a skin", members: [{ playerId: ben, nickname: "바다", role: "guest" as const }], nickname: "바다 · 2", skin: "mint" },
    { label: "a host member without a skin", members: [{ playerId: ben, nickname: "하늘", role: "host" as const }], nickname: "하늘 · 2", skin: "mochi" },
    {
      label: "a member with a skin",
      members: [{ playerId: ben, nickname: "하늘", role: "host" as const, skin: "lumi" as const }],
      nickname: "하늘 · 2",
      skin: "lumi",
    },
    {
      label: "the first of two member entries",
      members: [
        { playerId: ben, nickname: "먼저", role: "guest" as const, skin: "byte" as const },
        { playerId: ben, nickname: "나중", role: "host" as const },
      ],
      nickname: "먼저 · 2",
      skin: "byte",
    },
  ])("captions and dresses the second player: $label", ({ members, nickname, skin }) => {
    const scene = snapshotToScene(snapshot({ members }));
    expect(scene.characters[1]).toMatchObject({ id: ben, nickname, skin });
  });

  it("keeps hit points only when the player has them", () => {
    const { hp: _hp, ...withoutHp } = at(ben, 300);
    const scene = snapshotToScene(snapshot({ players: [at(ana, 100, 100, { hp: 0 }), withoutHp] }));
    expect(scene.characters[0]?.hp).toBe(0);
    expect(scene.characters[1]).not.toHaveProperty("hp");
    expect(scene.characters[0]?.motion).toEqual({ kind: "stun" });
  });

  it.each([
    { label: "no previous snapshot", previous: undefined, motion: "idle" },
    { label: "a previous snapshot at the same place", previous: snapshot(), motion: "idle" },
    { label: "a previous snapshot elsewhere", previous: snapshot({ players: [at(ana, 90), at(ben, 300)] }), motion: "walk" },
    { label: "a previous snapshot without the player", previous: snapshot({ players: [at(ben, 300)] }), motion: "idle" },
  ])("counts a player as moved against $label", ({ previous, motion }) => {
    expect(snapshotToScene(snapshot(), previous).characters[0]?.motion.kind).toBe(motion);
  });

  it("passes bounds, stones and effects through and adds no chat", () => {
    const source = snapshot({ chats: [{ playerId: ana, current: "hi", previous: "", updatedAt: 1 }] });
    const scene = snapshotToScene(source);
    expect(scene.bounds).toBe(source.world.bounds);
    expect(scene.projectiles).toBe(source.world.projectiles);
    expect(scene.effects).toBe(source.world.effects);
    expect(scene.characters[0]).not.toHaveProperty("chat");
  });

  it("draws a repeated player id once, as its first player", () => {
    const scene = snapshotToScene(snapshot({ players: [at(ana, 100), at(ben, 300), at(ana, 700)] }));
    expect(scene.characters.map((character) => [character.id, character.position.x, character.nickname])).toEqual([
      [ana, 100, "친구 · 1"],
      [ben, 300, "친구 · 2"],
    ]);
  });
});
