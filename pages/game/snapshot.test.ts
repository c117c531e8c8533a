import { describe, expect, it } from "vitest";
import { z } from "zod";
import { defaultCombatRules } from "./combatConstants";
import { movementSchema } from "./records";
import { worldSnapshotSchema } from "./snapshot";
import { localRules, player, stone } from "./testing/worlds";

type SnapshotJson = z.input<typeof worldSnapshotSchema>;

const hostId = "3f2c9a4e-8b1d-4c7a-9e2f-1a2b3c4d5e6f";
const guestId = "6ba7b810-9dad-11d1-80b4-00c04fd430c8";

function validSnapshot(): SnapshotJson {
  return {
    version: 2,
    roomId: "0192f0c1-7a3b-7c2d-8e4f-5a6b7c8d9e0f",
    worldId: "a1b2c3d4-e5f6-4789-a012-b3c4d5e6f789",
    world: {
      tick: 42,
      bounds: { width: 1280, height: 720 },
      // Fresh copies: the edits below write into the snapshot.
      rules: { ...localRules, combat: { ...defaultCombatRules } },
      players: [
        player(hostId, {
          hp: 47,
          position: { x: 100, y: 200 },
          meleeReadyAtTick: 54,
          lastAction: { kind: "melee", tick: 42 },
          lastHitTick: 30,
        }),
      ],
      projectiles: [stone(hostId, { id: `${hostId}:40:stone`, position: { x: 300, y: 200 }, expiresAtTick: 70 })],
      effects: [
        {
          id: `${hostId}:41:hit:${guestId}`,
          kind: "impact",
          position: { x: 150, y: 200 },
          startedAtTick: 41,
          expiresAtTick: 47,
        },
      ],
    },
    chats: [{ playerId: hostId, current: "안녕", previous: "", updatedAt: 3 }],
    members: [{ playerId: hostId, nickname: "모찌", role: "host", skin: "mochi" }],
    lastProcessedSeq: { [hostId]: 12 },
  };
}

// The edits reach anywhere in the JSON, also where the record's type forbids it.
// eslint-disable-next-line @typescript-eslint/no-explicit-any -- no other type lets a test write what the schema must refuse
type Draft = Record<string, any>;

function draftOf(edit: (draft: Draft) => void): unknown {
  const draft = validSnapshot() as unknown as Draft;
  edit(draft);
  return draft;
}

function first<T>(list: T[]): T {
  const item = list[0];
  if (item === undefined) throw new Error("empty fixture list");
  return item;
}

function times<T>(count: number, make: (index: number) => T): T[] {
  return Array.from({ length: count }, (_, index) => make(index));
}

const aPlayer = () => first(validSnapshot().world.players);
const aProjectile = () => first(validSnapshot().world.projectiles);
const anEffect = () => first(validSnapshot().world.effects);
const aChat = () => first(validSnapshot().chats ?? []);
const aMember = () => first(validSnapshot().members);

const withPlayerId = (id: string) => (draft: Draft) => {
  draft.world.players[0].id = id;
};

describe("worldSnapshotSchema", () => {
  it.each([
    { label: "the complete valid snapshot", edit: () => {} },
    { label: "chats missing", edit: (d: Draft) => Reflect.deleteProperty(d, "chats") },
    { label: "6 chat lines", edit: (d: Draft) => (d.chats = times(6, aChat)) },
    { label: "a player without hp", edit: (d: Draft) => Reflect.deleteProperty(d.world.players[0], "hp") },
    { label: "hp 0", edit: (d: Draft) => (d.world.players[0].hp = 0) },
    { label: "hp 50", edit: (d: Draft) => (d.world.players[0].hp = 50) },
    { label: "lastAction null", edit: (d: Draft) => (d.world.players[0].lastAction = null) },
    { label: "lastHitTick null", edit: (d: Draft) => (d.world.players[0].lastHitTick = null) },
    { label: "rules without combat", edit: (d: Draft) => Reflect.deleteProperty(d.world.rules, "combat") },
    { label: "a rule value of 100000", edit: (d: Draft) => (d.world.rules.tickMs = 100000) },
    { label: "bounds 320 × 200", edit: (d: Draft) => (d.world.bounds = { width: 320, height: 200 }) },
    { label: "bounds 16384 × 16384", edit: (d: Draft) => (d.world.bounds = { width: 16384, height: 16384 }) },
    { label: "bounds that are not integers", edit: (d: Draft) => (d.world.bounds = { width: 320.5, height: 200.25 }) },
    { label: "coordinate 100000", edit: (d: Draft) => (d.world.players[0].position.x = 100000) },
    { label: "coordinate -100000", edit: (d: Draft) => (d.world.players[0].position.y = -100000) },
    { label: "tick 2^53 − 1", edit: (d: Draft) => (d.world.tick = Number.MAX_SAFE_INTEGER) },
    { label: "uuid version 1", edit: withPlayerId("6ba7b810-9dad-11d1-80b4-00c04fd430c8") },
    { label: "uuid version 8", edit: withPlayerId("6ba7b810-9dad-81d1-b0b4-00c04fd430c8") },
    { label: "uuid variant 9", edit: withPlayerId("6ba7b810-9dad-41d1-90b4-00c04fd430c8") },
    { label: "uuid variant A in upper case", edit: withPlayerId("6ba7b810-9dad-41d1-A0b4-00c04fd430c8") },
    { label: "uuid in upper case", edit: withPlayerId("6BA7B810-9DAD-41D1-B0B4-00C04FD430C8") },
    { label: "the nil uuid", edit: withPlayerId("00000000-0000-0000-0000-000000000000") },
    { label: "the max uuid in lower case", edit: withPlayerId("ffffffff-ffff-ffff-ffff-ffffffffffff") },
    { label: "6 players", edit: (d: Draft) => (d.world.players = times(6, aPlayer)) },
    { label: "32 projectiles", edit: (d: Draft) => (d.world.projectiles = times(32, aProjectile)) },
    { label: "64 effects", edit: (d: Draft) => (d.world.effects = times(64, anEffect)) },
    { label: "6 members", edit: (d: Draft) => (d.members = times(6, aMember)) },
    { label: "a projectile id of 160", edit: (d: Draft) => (d.world.projectiles[0].id = "p".repeat(160)) },
    { label: "an effect id of 200", edit: (d: Draft) => (d.world.effects[0].id = "e".repeat(200)) },
    { label: "a chat line of 50", edit: (d: Draft) => (d.chats[0].current = "가".repeat(50)) },
    { label: "a member without skin", edit: (d: Draft) => Reflect.deleteProperty(d.members[0], "skin") },
    { label: "24 nickname characters after trimming", edit: (d: Draft) => (d.members[0].nickname = ` ${"n".repeat(24)}\n`) },
    { label: "12 emoji (24 UTF-16 units)", edit: (d: Draft) => (d.members[0].nickname = "😀".repeat(12)) },
    { label: "an empty lastProcessedSeq", edit: (d: Draft) => (d.lastProcessedSeq = {}) },
  ])("accepts $label", ({ edit }) => {
    expect(worldSnapshotSchema.safeParse(draftOf(edit)).success).toBe(true);
  });

  it.each([
    { label: "an unknown key at the top", edit: (d: Draft) => (d.extra = 1) },
    { label: "an unknown key in world", edit: (d: Draft) => (d.world.extra = 1) },
    { label: "an unknown key in bounds", edit: (d: Draft) => (d.world.bounds.depth = 1) },
    { label: "an unknown key in rules", edit: (d: Draft) => (d.world.rules.gravity = 1) },
    { label: "an unknown key in combat rules", edit: (d: Draft) => (d.world.rules.combat.blockMs = 1) },
    { label: "an unknown key in a player", edit: (d: Draft) => (d.world.players[0].score = 1) },
    { label: "an unknown key in a position", edit: (d: Draft) => (d.world.players[0].position.z = 0) },
    { label: "an unknown key in lastAction", edit: (d: Draft) => (d.world.players[0].lastAction.target = hostId) },
    { label: "an unknown key in a projectile", edit: (d: Draft) => (d.world.projectiles[0].spin = 0) },
    { label: "an unknown key in a velocity", edit: (d: Draft) => (d.world.projectiles[0].velocity.z = 0) },
    { label: "an unknown key in an effect", edit: (d: Draft) => (d.world.effects[0].colour = "red") },
    { label: "an unknown key in an effect position", edit: (d: Draft) => (d.world.effects[0].position.z = 0) },
    { label: "an unknown key in a chat line", edit: (d: Draft) => (d.chats[0].typing = true) },
    { label: "an unknown key in a member", edit: (d: Draft) => (d.members[0].avatar = "x") },
    { label: "chats null", edit: (d: Draft) => Object.assign(d, { chats: null }) },
    { label: "7 chat lines", edit: (d: Draft) => (d.chats = times(7, aChat)) },
    { label: "hp 51", edit: (d: Draft) => (d.world.players[0].hp = 51) },
    { label: "hp -1", edit: (d: Draft) => (d.world.players[0].hp = -1) },
    { label: "hp 2.5", edit: (d: Draft) => (d.world.players[0].hp = 2.5) },
    { label: "a player without lastAction", edit: (d: Draft) => Reflect.deleteProperty(d.world.players[0], "lastAction") },
    { label: "a player without lastHitTick", edit: (d: Draft) => Reflect.deleteProperty(d.world.players[0], "lastHitTick") },
    { label: "an unknown action kind", edit: (d: Draft) => (d.world.players[0].lastAction.kind = "kick") },
    { label: "a rule value of 0", edit: (d: Draft) => (d.world.rules.playerRadius = 0) },
    { label: "a rule value of 100000.5", edit: (d: Draft) => (d.world.rules.combat.effectMs = 100000.5) },
    { label: "combat rules missing a field", edit: (d: Draft) => Reflect.deleteProperty(d.world.rules.combat, "stunMs") },
    { label: "width 319.9", edit: (d: Draft) => (d.world.bounds.width = 319.9) },
    { label: "width 16384.5", edit: (d: Draft) => (d.world.bounds.width = 16384.5) },
    { label: "height 199.9", edit: (d: Draft) => (d.world.bounds.height = 199.9) },
    { label: "coordinate 100000.5", edit: (d: Draft) => (d.world.players[0].position.x = 100000.5) },
    { label: "coordinate -100000.5", edit: (d: Draft) => (d.world.effects[0].position.y = -100000.5) },
    { label: "tick 2^53", edit: (d: Draft) => (d.world.tick = 2 ** 53) },
    { label: "tick -1", edit: (d: Draft) => (d.world.tick = -1) },
    { label: "tick 1.5", edit: (d: Draft) => (d.world.tick = 1.5) },
    { label: "uuid version 0", edit: withPlayerId("6ba7b810-9dad-01d1-80b4-00c04fd430c8") },
    { label: "uuid version 9", edit: withPlayerId("6ba7b810-9dad-91d1-80b4-00c04fd430c8") },
    { label: "uuid variant c", edit: withPlayerId("6ba7b810-9dad-41d1-c0b4-00c04fd430c8") },
    { label: "uuid variant 7", edit: withPlayerId("6ba7b810-9dad-41d1-70b4-00c04fd430c8") },
    { label: "the max uuid in upper case", edit: withPlayerId("FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF") },
    { label: "a uuid without hyphens", edit: withPlayerId("6ba7b8109dad41d180b400c04fd430c8") },
    { label: "a uuid with a trailing line break", edit: withPlayerId("6ba7b810-9dad-41d1-80b4-00c04fd430c8\n") },
    { label: "a projectile owner that is not a uuid", edit: (d: Draft) => (d.world.projectiles[0].ownerId = "host") },
    { label: "7 players", edit: (d: Draft) => (d.world.players = times(7, aPlayer)) },
    { label: "33 projectiles", edit: (d: Draft) => (d.world.projectiles = times(33, aProjectile)) },
    { label: "65 effects", edit: (d: Draft) => (d.world.effects = times(65, anEffect)) },
    { label: "7 members", edit: (d: Draft) => (d.members = times(7, aMember)) },
    { label: "a projectile id of 161", edit: (d: Draft) => (d.world.projectiles[0].id = "p".repeat(161)) },
    { label: "an effect id of 201", edit: (d: Draft) => (d.world.effects[0].id = "e".repeat(201)) },
    { label: "an unknown effect kind", edit: (d: Draft) => (d.world.effects[0].kind = "spark") },
    { label: "a projectile id of 81 emoji (162 UTF-16 units)", edit: (d: Draft) => (d.world.projectiles[0].id = "😀".repeat(81)) },
    { label: "a chat line of 26 emoji (52 UTF-16 units)", edit: (d: Draft) => (d.chats[0].current = "😀".repeat(26)) },
    { label: "a chat line of 51", edit: (d: Draft) => (d.chats[0].previous = "가".repeat(51)) },
    { label: "a nickname of only spaces", edit: (d: Draft) => (d.members[0].nickname = " \t\n ") },
    { label: "25 nickname characters after trimming", edit: (d: Draft) => (d.members[0].nickname = ` ${"n".repeat(25)} `) },
    { label: "13 emoji (26 UTF-16 units)", edit: (d: Draft) => (d.members[0].nickname = "😀".repeat(13)) },
    { label: "an unknown skin", edit: (d: Draft) => (d.members[0].skin = "ghost") },
    { label: "an unknown role", edit: (d: Draft) => (d.members[0].role = "owner") },
    { label: "version 3", edit: (d: Draft) => (d.version = 3) },
    { label: "a lastProcessedSeq key that is not a uuid", edit: (d: Draft) => (d.lastProcessedSeq = { host: 1 }) },
    { label: "a lastProcessedSeq value of -1", edit: (d: Draft) => (d.lastProcessedSeq = { [hostId]: -1 }) },
  ])("refuses $label", ({ edit }) => {
    expect(worldSnapshotSchema.safeParse(draftOf(edit)).success).toBe(false);
  });

  it("reads a missing chat list as empty and holds nicknames trimmed", () => {
    const parsed = worldSnapshotSchema.parse(
      draftOf((d) => {
        Reflect.deleteProperty(d, "chats");
        d.members[0].nickname = "\n  모찌 떡  \r\n";
      }),
    );
    expect(parsed.chats).toEqual([]);
    expect(parsed.members[0]?.nickname).toBe("모찌 떡");
  });

  it("gives every parse its own empty chat list", () => {
    const withoutChats = draftOf((d) => Reflect.deleteProperty(d, "chats"));
    const a = worldSnapshotSchema.parse(withoutChats);
    const b = worldSnapshotSchema.parse(withoutChats);
    expect(a.chats).not.toBe(b.chats);
  });
});

describe("movementSchema", () => {
  it.each([
    { label: "(-1, 1)", value: { x: -1, y: 1 }, accepted: true },
    { label: "(0, 0)", value: { x: 0, y: 0 }, accepted: true },
    { label: "a half axis", value: { x: 0.5, y: 0 }, accepted: false },
    { label: "an axis of 2", value: { x: 0, y: 2 }, accepted: false },
    { label: "an axis as text", value: { x: "1", y: 0 }, accepted: false },
    { label: "an unknown key", value: { x: 0, y: 0, z: 0 }, accepted: false },
  ])("judges $label", ({ value, accepted }) => {
    expect(movementSchema.safeParse(value).success).toBe(accepted);
  });
});
