import { randomUUID } from "node:crypto";
import {
  createWorld,
  defaultCombatRules,
  stepWorld,
  type Bounds,
  type PlayerInput,
  type SimulatedPlayer,
  type SimulatedWorld,
  type Vec2,
  type WorldRules,
  type WorldSnapshot,
} from "../../../pages/game";
import type { Visit } from "./visit";

export const maxParticipants = 6;

// Guests kicked from one hosting who may not come back to it; a room hosted for days forgets the
// longest kicked first.
export const rememberedKicks = 1000;

// The same walking speed and size as the local game, so online play feels the same.
export function onlineRules(tickMs: number): WorldRules {
  return { tickMs, moveSpeedUnitsPerSecond: 240, playerRadius: 24, combat: { ...defaultCombatRules } };
}

// One hosted run of an owner's room: its world and the visits in it, host first.
export function createRoomSession(roomId: string, ownerDeviceId: string, bounds: Bounds, tickMs: number) {
  const rules = onlineRules(tickMs);
  const session = {
    roomId,
    ownerDeviceId,
    worldId: randomUUID(),
    channel: `room:${roomId}`,
    world: createWorld({ bounds, rules, players: [] }),
    visits: [] as Visit[],
    focused: false,
    bannedDevices: new Set<string>(),
    recentCommandIds: [] as string[],
    chatRevision: 0,

    addPlayer(visit: Visit): void {
      session.visits.push(visit);
      const slot = session.visits.length;
      // A position is the centre of the character's drawn cell: on the floor half of it fell below
      // the screen, so arrivals line up across the middle, as the local match's two characters do.
      const position = { x: (bounds.width * slot) / (maxParticipants + 1), y: bounds.height / 2 };
      const [player] = createWorld({ bounds, rules, players: [{ id: visit.deviceId, position }] }).players;
      if (player !== undefined) session.replaceWorld({ players: [...session.world.players, player] });
    },

    ban(deviceId: string): void {
      session.bannedDevices.delete(deviceId);
      session.bannedDevices.add(deviceId);
      const [longest] = session.bannedDevices;
      if (session.bannedDevices.size > rememberedKicks && longest !== undefined) session.bannedDevices.delete(longest);
    },

    removePlayer(visit: Visit): void {
      session.visits = session.visits.filter((other) => other !== visit);
      session.replaceWorld({ players: session.world.players.filter((player) => player.id !== visit.deviceId) });
    },

    replaceWorld(changes: Partial<SimulatedWorld>): void {
      session.world = { ...session.world, ...changes };
    },

    step(): void {
      const placed = session.world.players.map((player) => placePlayer(player, session.visits, rules, bounds));
      session.replaceWorld({ players: placed });
      session.world = stepWorld(session.world, session.visits.flatMap(takeInput));
    },

    snapshot(): WorldSnapshot {
      return {
        version: 2,
        roomId,
        worldId: session.worldId,
        world: session.world,
        chats: session.visits.flatMap((visit) =>
          visit.chat === undefined ? [] : [{ playerId: visit.deviceId, ...visit.chat }],
        ),
        members: session.visits.map((visit) => ({
          playerId: visit.deviceId,
          nickname: visit.nickname,
          role: visit.role,
          ...(visit.skin === undefined ? {} : { skin: visit.skin }),
        })),
        lastProcessedSeq: Object.fromEntries(session.visits.map((visit) => [visit.deviceId, visit.inputSeq])),
      };
    },

    profiles() {
      return {
        roomId,
        worldId: session.worldId,
        profiles: session.visits.flatMap((visit) =>
          visit.skin === undefined ? [] : [{ playerId: visit.deviceId, skin: visit.skin }],
        ),
      };
    },
  };
  return session;
}

export type RoomSession = ReturnType<typeof createRoomSession>;

// A detached player stands still; a player in work mode is placed, never walked.
function takeInput(visit: Visit): PlayerInput[] {
  const action = visit.pendingAction;
  visit.pendingAction = undefined;
  if (visit.peer === undefined || !visit.playing) return [];
  const input: PlayerInput = { playerId: visit.deviceId, movement: visit.movement };
  if (action !== undefined) input.action = action;
  return [input];
}

function placePlayer(player: SimulatedPlayer, visits: readonly Visit[], rules: WorldRules, bounds: Bounds) {
  const visit = visits.find((candidate) => candidate.deviceId === player.id);
  const position = visit?.pendingPosition;
  if (visit === undefined || position === undefined) return player;
  visit.pendingPosition = undefined;
  return { ...player, position: insideInset(position, rules.playerRadius, bounds) };
}

function insideInset(position: Vec2, radius: number, bounds: Bounds): Vec2 {
  const clamp = (value: number, high: number) => Math.min(Math.max(value, radius), high - radius);
  return { x: clamp(position.x, bounds.width), y: clamp(position.y, bounds.height) };
}
