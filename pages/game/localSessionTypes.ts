import type { SkinId } from "../scene/skinId";
import type { ActionKind, Movement, Player, Vec2, WorldRules } from "./records";
import { defaultCombatRules } from "./combatConstants";
import type { SimulatedWorld } from "./simulation";

// What reaches the overlay from the host: "stop" when play ends elsewhere, or
// the main page's command, whose other keys this session never reads.
export type LocalCommand =
  | "stop"
  | {
      kind: "play" | "input" | "work";
      seq: number;
      movement: Movement;
      action?: ActionKind;
      restore?: boolean;
    };

export type InterpolationHint = {
  previous: readonly Player[];
  alpha: number;
};

export type LocalSession = {
  readonly world: SimulatedWorld;
  readonly playing: boolean;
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
