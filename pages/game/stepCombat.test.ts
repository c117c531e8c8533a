import { describe, expect, it } from "vitest";
import { defaultCombatRules } from "./combatConstants";
import { deriveMotion } from "./deriveMotion";
import type { ActionKind, Vec2 } from "./records";
import type { PlayerInput, SimulatedWorld } from "./simulation";
import { stepCombat } from "./stepCombat";
import { stepWorld } from "./stepWorld";
import { expectRangeError } from "./testing/expectRangeError";
import { frozenWorld, localRules, peacefulRules, player, playerById, stone } from "./testing/worlds";

const act = (playerId: string, action: ActionKind): PlayerInput => ({ playerId, movement: { x: 0, y: 0 }, action });

describe("blows", () => {
  it("lets two players strike each other in one tick, the smaller id first", () => {
    const world = frozenWorld({
      players: [
        player("b", { position: { x: 150, y: 100 }, facing: { x: -1, y: 0 } }),
        player("a", { position: { x: 100, y: 100 }, facing: { x: 1, y: 0 } }),
      ],
    });
    const next = stepWorld(world, [act("b", "melee"), act("a", "melee")]);
    const struck = {
      hp: 47,
      knockbackUntilTick: 5,
      stunnedUntilTick: 9,
      invulnerableUntilTick: 11,
      meleeReadyAtTick: 13,
      lastAction: { kind: "melee", tick: 1 },
      lastHitTick: 1,
    };
    expect(playerById(next, "a")).toMatchObject({ ...struck, knockbackVelocity: { x: -450, y: 0 } });
    expect(playerById(next, "b")).toMatchObject({ ...struck, knockbackVelocity: { x: 450, y: 0 } });
    expect(next.effects).toEqual([
      { id: "a:1:hit:b", kind: "impact", position: { x: 150, y: 100 }, startedAtTick: 1, expiresAtTick: 7 },
      { id: "b:1:hit:a", kind: "impact", position: { x: 100, y: 100 }, startedAtTick: 1, expiresAtTick: 7 },
    ]);
  });

  it.each([
    { label: "a target at exactly the reach in front", facing: { x: 1, y: 0 }, target: { x: 220, y: 100 }, push: { x: 450, y: 0 } },
    { label: "a target just beyond the reach", facing: { x: 1, y: 0 }, target: { x: 220.5, y: 100 }, push: undefined },
    { label: "a target exactly beside the actor", facing: { x: 1, y: 0 }, target: { x: 100, y: 150 }, push: undefined },
    { label: "a target behind the actor", facing: { x: 1, y: 0 }, target: { x: 60, y: 100 }, push: undefined },
    { label: "a target obliquely in front, pushed away from the actor", facing: { x: 1, y: 0 }, target: { x: 180, y: 160 }, push: { x: 360, y: 270 } },
    { label: "a target on the same spot, pushed along the facing", facing: { x: 0, y: 1 }, target: { x: 100, y: 100 }, push: { x: 0, y: 450 } },
  ])("judges $label", ({ facing, target, push }) => {
    const world = frozenWorld({
      players: [player("a", { position: { x: 100, y: 100 }, facing }), player("b", { position: target })],
    });
    const struck = playerById(stepWorld(world, [act("a", "melee")]), "b");
    if (push === undefined) {
      expect(struck).toBe(world.players[1]);
    } else {
      expect(struck).toMatchObject({ hp: 47, knockbackVelocity: { x: expect.closeTo(push.x, 9), y: expect.closeTo(push.y, 9) } });
    }
  });

  it("gives a player struck by two actors in one tick only the first hit", () => {
    const world = frozenWorld({
      players: [
        player("c", { position: { x: 300, y: 100 }, facing: { x: -1, y: 0 } }),
        player("b", { position: { x: 200, y: 100 } }),
        player("a", { position: { x: 100, y: 100 } }),
      ],
    });
    const next = stepWorld(world, [act("c", "melee"), act("a", "melee")]);
    expect(playerById(next, "b")).toMatchObject({ hp: 47, knockbackVelocity: { x: 450, y: 0 } });
    expect(next.effects.map((effect) => effect.id)).toEqual(["a:1:hit:b"]);
  });

  it("drops a blow asked for one tick early instead of keeping it for later", () => {
    let world = frozenWorld({
      players: [player("a", { meleeReadyAtTick: 2 }), player("b", { position: { x: 150, y: 100 } })],
    });
    world = stepWorld(world, [act("a", "melee")]);
    world = stepWorld(world, []);
    expect(playerById(world, "a")).toMatchObject({ lastAction: null, meleeReadyAtTick: 2 });
    expect(playerById(world, "b").hp).toBe(50);
  });

  it("knocks out, ignores the stunned player's actions, and revives it hittable at the end of the stun", () => {
    let world = frozenWorld({
      players: [player("a"), player("b", { hp: 2, position: { x: 130, y: 100 }, facing: { x: -1, y: 0 } })],
    });
    world = stepWorld(world, [act("a", "melee")]);
    expect(playerById(world, "b")).toMatchObject({ hp: 0, stunnedUntilTick: 61, invulnerableUntilTick: 61, knockbackUntilTick: 5 });

    while (world.tick < 60) world = stepWorld(world, [act("b", world.tick % 2 === 0 ? "melee" : "stone")]);
    expect(playerById(world, "b")).toMatchObject({ hp: 0, lastAction: null, position: { x: 197.5, y: 100 } });
    expect(playerById(world, "a").hp).toBe(50);

    world = stepWorld(world, [act("a", "melee")]);
    expect(playerById(world, "b")).toMatchObject({ hp: 47, lastHitTick: 61 });
  });
});

describe("stones", () => {
  const wideWorld = (fields: Partial<SimulatedWorld>) => frozenWorld({ bounds: { width: 2000, height: 600 }, ...fields });

  it("flies its full range and then turns to dust where it last was", () => {
    let world = wideWorld({ players: [player("a", { position: { x: 100, y: 300 } })] });
    world = stepWorld(world, [act("a", "stone")]);
    expect(world.projectiles).toEqual([
      { id: "a:1:stone", ownerId: "a", position: { x: 132.5, y: 300 }, velocity: { x: 650, y: 0 }, expiresAtTick: 31 },
    ]);
    expect(playerById(world, "a")).toMatchObject({ lastAction: { kind: "stone", tick: 1 }, stoneReadyAtTick: 19 });

    while (world.tick < 30) world = stepWorld(world, []);
    expect(world.projectiles[0]?.position).toEqual({ x: 1075, y: 300 });

    world = stepWorld(world, []);
    expect(world.projectiles).toEqual([]);
    expect(world.effects).toEqual([
      { id: "a:1:stone", kind: "dust", position: { x: 1075, y: 300 }, startedAtTick: 31, expiresAtTick: 37 },
    ]);
  });

  it.each([
    { label: "ending exactly on the inset line", x: 40.5, dust: { x: 8, y: 300 }, flying: undefined },
    { label: "crossing the inset line", x: 30, dust: { x: 8, y: 300 }, flying: undefined },
    { label: "stopping just short of it", x: 41, dust: undefined, flying: { x: 8.5, y: 300 } },
  ])("treats a stone $label", ({ x, dust, flying }) => {
    const world = wideWorld({
      players: [player("a", { position: { x: 500, y: 300 } })],
      projectiles: [stone("a", { position: { x, y: 300 }, velocity: { x: -650, y: 0 } })],
    });
    const next = stepWorld(world, []);
    expect(next.projectiles.map((projectile) => projectile.position)).toEqual(flying === undefined ? [] : [flying]);
    expect(next.effects.map((effect) => effect.position)).toEqual(dust === undefined ? [] : [dust]);
  });

  it("hits a player on a path that also reaches the wall, and leaves no dust", () => {
    const world = frozenWorld({
      rules: { ...localRules, combat: { ...defaultCombatRules, stoneSpeedUnitsPerSecond: 1300 } },
      players: [player("a", { position: { x: 100, y: 300 } }), player("b", { position: { x: 976, y: 300 } })],
      projectiles: [stone("a", { position: { x: 930, y: 300 }, velocity: { x: 1300, y: 0 } })],
    });
    const next = stepWorld(world, []);
    expect(playerById(next, "b")).toMatchObject({ hp: 49, knockbackVelocity: { x: 450, y: 0 }, lastHitTick: 1 });
    expect(next.projectiles).toEqual([]);
    expect(next.effects.map(({ id, kind }) => ({ id, kind }))).toEqual([{ id: "a:0:stone:hit:b", kind: "impact" }]);
  });

  it.each([
    { label: "a knocked-out player", target: { hp: 0, stunnedUntilTick: 50 } },
    { label: "an invulnerable player", target: { invulnerableUntilTick: 10 } },
  ])("vanishes on $label without a hit and without dust", ({ target }) => {
    const world = wideWorld({
      players: [player("a", { position: { x: 20, y: 20 } }), player("b", { position: { x: 150, y: 300 }, ...target })],
      projectiles: [stone("a", { position: { x: 100, y: 300 } })],
    });
    const next = stepWorld(world, []);
    expect(playerById(next, "b")).toBe(world.players[1]);
    expect(next.projectiles).toEqual([]);
    expect(next.effects).toEqual([]);
  });

  it("hits the smaller id of two players reached at the same moment", () => {
    const world = wideWorld({
      players: [
        player("c", { position: { x: 500, y: 500 } }),
        player("b", { position: { x: 140, y: 290 } }),
        player("a", { position: { x: 140, y: 310 } }),
      ],
      projectiles: [stone("c", { position: { x: 100, y: 300 } })],
    });
    const next = stepWorld(world, []);
    expect(playerById(next, "a").hp).toBe(49);
    expect(playerById(next, "b").hp).toBe(50);
    expect(next.effects.map((effect) => effect.id)).toEqual(["c:0:stone:hit:a"]);
  });

  it("turns a stone to dust at a finite point when its thrower stands closer to the wall than its radius", () => {
    const world = frozenWorld({
      rules: { ...localRules, playerRadius: 4 },
      players: [player("a", { position: { x: 300, y: 596 } })],
    });
    const next = stepWorld(world, [act("a", "stone")]);
    expect(next.projectiles).toEqual([]);
    expect(next.effects.map(({ kind, position }) => ({ kind, position }))).toEqual([{ kind: "dust", position: { x: 332.5, y: 596 } }]);
  });

  it("never hits its thrower", () => {
    const world = wideWorld({
      players: [player("a", { position: { x: 120, y: 300 } })],
      projectiles: [stone("a", { position: { x: 100, y: 300 } })],
    });
    const next = stepWorld(world, []);
    expect(next.players[0]).toBe(world.players[0]);
    expect(next.projectiles[0]?.position).toEqual({ x: 132.5, y: 300 });
  });
});

describe("effects and deadlines", () => {
  it("drops effects whose time is up and keeps the others as they were", () => {
    const effect = (id: string, expiresAtTick: number) => ({ id, kind: "dust" as const, position: { x: 1, y: 1 }, startedAtTick: 0, expiresAtTick });
    const world = frozenWorld({ effects: [effect("gone", 1), effect("kept", 2)] });
    const next = stepWorld(world, []);
    expect(next.effects).toEqual([effect("kept", 2)]);
    expect(next.effects[0]).toBe(world.effects[1]);
  });

  // A stun holds while the tick is below its deadline: the tick that reaches it is free again.
  it.each([
    { action: "melee" as const, tick: 8, acts: false, targetHp: 50 },
    { action: "melee" as const, tick: 9, acts: true, targetHp: 47 },
    { action: "stone" as const, tick: 8, acts: false, targetHp: 50 },
    { action: "stone" as const, tick: 9, acts: true, targetHp: 49 },
  ])("lets a player stunned until tick 9 take a $action in tick $tick: $acts", ({ action, tick, acts, targetHp }) => {
    const world = frozenWorld({
      tick: tick - 1,
      players: [
        player("a", { stunnedUntilTick: 9, invulnerableUntilTick: 9 }),
        player("b", { position: { x: 150, y: 100 }, facing: { x: -1, y: 0 } }),
      ],
    });
    const next = stepWorld(world, [act("a", action)]);
    expect(playerById(next, "a").lastAction).toEqual(acts ? { kind: action, tick } : null);
    expect(playerById(next, "b").hp).toBe(targetHp);
  });

  it("fails the whole step when a deadline would pass the safe ticks", () => {
    const world = frozenWorld({ tick: Number.MAX_SAFE_INTEGER - 2, players: [player("a")] });
    const copy = structuredClone(world);
    expectRangeError(() => stepWorld(world, [act("a", "melee")]), "Combat deadline exceeds safe ticks.");
    expect(world).toEqual(copy);
  });

  it("returns a world without combat rules unchanged", () => {
    const world = frozenWorld({ rules: peacefulRules, players: [player("a")] });
    expect(stepCombat(world, new Map([["a", act("a", "melee")]]))).toBe(world);
  });
});

describe("motion over a hit", () => {
  it("pushes, shows the hit, stuns, and lets the player walk again after eight ticks", () => {
    let world = frozenWorld({
      players: [player("a", { position: { x: 100, y: 300 } }), player("b", { position: { x: 150, y: 300 }, facing: { x: -1, y: 0 } })],
    });
    const up = { playerId: "b", movement: { x: 0, y: -1 } } as const;
    const seen: { tick: number; a: string; b: string; bAt: Vec2 }[] = [];
    let inputs: PlayerInput[] = [act("a", "melee")];
    while (world.tick < 9) {
      const before = world;
      world = stepWorld(world, inputs);
      inputs = [up];
      const [a, b] = world.players;
      const [aBefore, bBefore] = before.players;
      if (a === undefined || b === undefined || aBefore === undefined || bBefore === undefined) throw new Error("lost a player");
      const moved = (now: Vec2, then: Vec2) => now.x !== then.x || now.y !== then.y;
      const label = (motion: { kind: string; actionId?: string }) => [motion.kind, motion.actionId].filter(Boolean).join(" ");
      seen.push({
        tick: world.tick,
        a: label(deriveMotion(world, a, moved(a.position, aBefore.position))),
        b: label(deriveMotion(world, b, moved(b.position, bBefore.position))),
        bAt: b.position,
      });
    }
    expect(seen).toEqual([
      { tick: 1, a: "melee a:1", b: "hit b:hit:1", bAt: { x: 150, y: 300 } },
      { tick: 2, a: "melee a:1", b: "hit b:hit:1", bAt: { x: 172.5, y: 300 } },
      { tick: 3, a: "melee a:1", b: "hit b:hit:1", bAt: { x: 195, y: 300 } },
      { tick: 4, a: "melee a:1", b: "hit b:hit:1", bAt: { x: 217.5, y: 300 } },
      { tick: 5, a: "melee a:1", b: "stun", bAt: { x: 217.5, y: 300 } },
      { tick: 6, a: "melee a:1", b: "stun", bAt: { x: 217.5, y: 300 } },
      { tick: 7, a: "melee a:1", b: "stun", bAt: { x: 217.5, y: 300 } },
      { tick: 8, a: "melee a:1", b: "stun", bAt: { x: 217.5, y: 300 } },
      { tick: 9, a: "idle", b: "walk", bAt: { x: 217.5, y: 288 } },
    ]);
  });
});
