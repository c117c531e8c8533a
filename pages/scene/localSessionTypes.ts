import { defaultCombatRules } from "../game/combatConstants";
import type { LocalCommand } from "../game/localCommand";
import type { Player, Vec2, WorldRules } from "../game/records";
import type { SimulatedWorld } from "../game/simulation";
import type { SkinId } from "../game/skinId";

export type InterpolationHint = {
  previous: readonly Player[];
  alpha: number;
};

export type LocalSession = {
  readonly world: SimulatedWorld;
  readonly playing: boolean;
  // Not playing, and stepped since the last change into a world at rest: further steps would
  // change nothing drawn until a command, a placement or a skin arrives.
  readonly atRest: boolean;
  place(playerId: string, position: Vec2): void;
  setSkin(skin: SkinId): void;
  command(command: LocalCommand): void;
  advanceTime(now: number): InterpolationHint | undefined;
  pause(): void;
  resume(): void;
};

export const localWorldRules: WorldRules = {
  tickMs: 50,
  moveSpeedUnitsPerSecond: 240,
  playerRadius: 24,
  combat: { ...defaultCombatRules },
};

// Catch-up after a slow frame is bounded; a longer gap is a stall, not replayed.
export const maxStepsPerAdvance = 5;
