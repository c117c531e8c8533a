import { describe, expect, it } from "vitest";
import { deriveMotion } from "./deriveMotion";
import type { Player } from "./records";
import { frozenWorld, player } from "./testing/worlds";

describe("deriveMotion", () => {
  const at = (tick: number) => frozenWorld({ tick });

  it.each([
    { label: "a knocked-out player, over a fresh action", tick: 20, fields: { hp: 0, lastAction: { kind: "melee", tick: 20 } }, moved: true, motion: { kind: "stun" } },
    { label: "a pushed player, over its stun and action", tick: 20, fields: { knockbackUntilTick: 21, stunnedUntilTick: 25, lastHitTick: 17, lastAction: { kind: "melee", tick: 19 } }, moved: true, motion: { kind: "hit", actionId: "p:hit:17" } },
    { label: "a stunned player after the push", tick: 21, fields: { knockbackUntilTick: 21, stunnedUntilTick: 25, lastHitTick: 17 }, moved: false, motion: { kind: "stun" } },
    { label: "the first tick of a blow", tick: 10, fields: { lastAction: { kind: "melee", tick: 10 } }, moved: true, motion: { kind: "melee", actionId: "p:10" } },
    { label: "the eighth tick of a blow", tick: 17, fields: { lastAction: { kind: "melee", tick: 10 } }, moved: false, motion: { kind: "melee", actionId: "p:10" } },
    { label: "the ninth tick after a blow", tick: 18, fields: { lastAction: { kind: "melee", tick: 10 } }, moved: false, motion: { kind: "idle" } },
    { label: "the sixth tick of a throw", tick: 15, fields: { lastAction: { kind: "stone", tick: 10 } }, moved: false, motion: { kind: "throw", actionId: "p:10" } },
    { label: "the seventh tick after a throw", tick: 16, fields: { lastAction: { kind: "stone", tick: 10 } }, moved: true, motion: { kind: "walk" } },
    { label: "a player that moved", tick: 5, fields: {}, moved: true, motion: { kind: "walk" } },
    { label: "a player that stood still", tick: 5, fields: {}, moved: false, motion: { kind: "idle" } },
    { label: "a snapshot player without hit points", tick: 5, fields: { hp: undefined }, moved: false, motion: { kind: "idle" } },
  ])("shows $label", ({ tick, fields, moved, motion }) => {
    const subject: Player = { ...player("p"), ...(fields as Partial<Player>) };
    if (subject.hp === undefined) delete subject.hp;
    expect(deriveMotion(at(tick), subject, moved)).toEqual(motion);
  });

  it("writes large ticks in plain decimal", () => {
    const tick = Number.MAX_SAFE_INTEGER - 1;
    const subject = player("p", { lastAction: { kind: "melee", tick } });
    expect(deriveMotion(at(tick), subject, false)).toEqual({ kind: "melee", actionId: "p:9007199254740990" });
  });
});
