import type { Player } from "../records";
import type { ChatLine, RoomMember, WorldSnapshot } from "../snapshot";
import { localRules, player } from "./worlds";

export const roomId = "5b0f3b2e-8c1d-4e3a-9f00-1a2b3c4d5e6f";
export const worldA = "11111111-1111-4111-8111-111111111111";
export const worldB = "22222222-2222-4222-8222-222222222222";
export const ana = "aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa";
export const ben = "bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb";

export function at(id: string, x: number, y = 100, fields: Partial<Player> = {}): Player {
  return { ...player(id, { position: { x, y } }), ...fields };
}

export type SnapshotFields = {
  worldId?: string;
  tick?: number;
  players?: Player[];
  members?: RoomMember[];
  chats?: ChatLine[];
};

export function snapshot(fields: SnapshotFields = {}): WorldSnapshot {
  return {
    version: 2,
    roomId,
    worldId: fields.worldId ?? worldA,
    world: {
      tick: fields.tick ?? 10,
      bounds: { width: 1000, height: 600 },
      rules: localRules,
      players: fields.players ?? [at(ana, 100), at(ben, 300)],
      projectiles: [],
      effects: [],
    },
    chats: fields.chats ?? [],
    members: fields.members ?? [],
    lastProcessedSeq: {},
  };
}
