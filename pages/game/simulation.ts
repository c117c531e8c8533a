import type { ActionKind, Movement, Player, World } from "./records";

// A snapshot may leave hit points out; every world the simulation makes has them.
export type SimulatedPlayer = Player & { hp: number };

export type SimulatedWorld = Omit<World, "players"> & { players: SimulatedPlayer[] };

export type PlayerInput = {
  playerId: string;
  movement: Movement;
  action?: ActionKind;
};
