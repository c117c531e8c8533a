import { randomUUID } from "node:crypto";
import type { Clock } from "../limits/rateLimiter";
import { newOpaqueToken } from "../devices/tokens";

export type Invite = { token: string; expiresAt: number };
type OwnRoom = { id: string; ownerDeviceId: string; invite: Invite | undefined };

// Every device owns one room; it holds at most one invite at a time.
export function createOwnRooms(clock: Clock, inviteLifetimeMs: number) {
  const byOwner = new Map<string, OwnRoom>();
  const byInvite = new Map<string, OwnRoom>();

  function roomOf(ownerDeviceId: string): OwnRoom {
    let room = byOwner.get(ownerDeviceId);
    if (room === undefined) {
      room = { id: randomUUID(), ownerDeviceId, invite: undefined };
      byOwner.set(ownerDeviceId, room);
    }
    return room;
  }

  function revoke(room: OwnRoom): void {
    if (room.invite !== undefined) byInvite.delete(room.invite.token);
    room.invite = undefined;
  }

  return {
    roomOf(ownerDeviceId: string): { id: string; ownerDeviceId: string } {
      const { id } = roomOf(ownerDeviceId);
      return { id, ownerDeviceId };
    },

    // A new invite replaces the old one, so a leaked link stops working once the host shares a new one.
    createInvite(ownerDeviceId: string): Invite {
      const room = roomOf(ownerDeviceId);
      revoke(room);
      room.invite = { token: newOpaqueToken(), expiresAt: clock() + inviteLifetimeMs };
      byInvite.set(room.invite.token, room);
      return room.invite;
    },

    revokeInvite(ownerDeviceId: string): void {
      revoke(roomOf(ownerDeviceId));
    },

    // The owner of the room that an unexpired invite token opens.
    ownerByInvite(token: string): string | undefined {
      const room = byInvite.get(token);
      if (room?.invite === undefined || clock() >= room.invite.expiresAt) return undefined;
      return room.ownerDeviceId;
    },
  };
}

export type OwnRooms = ReturnType<typeof createOwnRooms>;
