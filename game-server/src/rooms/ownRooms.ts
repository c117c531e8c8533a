import { createHmac, randomBytes } from "node:crypto";
import type { Clock } from "../limits/rateLimiter";
import { newOpaqueToken } from "../devices/tokens";

export type Invite = { token: string; expiresAt: number };
type HeldInvite = Invite & { ownerDeviceId: string };

// Every device owns one room; it holds at most one invite at a time. A room's id follows from its
// owner's, so that only the invites are kept, each until it expires, and no more than
// `invitesKept` of them: each device that ever asked for its room would otherwise stay in memory.
export function createOwnRooms(clock: Clock, inviteLifetimeMs: number, invitesKept: number) {
  // The ids of this run's rooms, which no client can tell from its device's id.
  const roomKey = randomBytes(32);
  // In the order they were made, which is the order they expire in while the clock goes on.
  const invites = new Map<string, HeldInvite>();
  const inviteOfOwner = new Map<string, HeldInvite>();

  function roomIdOf(ownerDeviceId: string): string {
    const bytes = createHmac("sha256", roomKey).update(ownerDeviceId).digest().subarray(0, 16);
    bytes[6] = ((bytes[6] ?? 0) & 0x0f) | 0x40;
    bytes[8] = ((bytes[8] ?? 0) & 0x3f) | 0x80;
    const hex = bytes.toString("hex");
    return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
  }

  function revoke(ownerDeviceId: string): void {
    const invite = inviteOfOwner.get(ownerDeviceId);
    if (invite === undefined) return;
    invites.delete(invite.token);
    inviteOfOwner.delete(ownerDeviceId);
  }

  // Stops at the first invite still open, so each call pays only for those it drops.
  function dropExpired(now: number): void {
    for (const invite of invites.values()) {
      if (now < invite.expiresAt) return;
      revoke(invite.ownerDeviceId);
    }
  }

  return {
    roomOf: (ownerDeviceId: string): { id: string; ownerDeviceId: string } => ({ id: roomIdOf(ownerDeviceId), ownerDeviceId }),

    // A new invite replaces the old one, so a leaked link stops working once the host shares a new
    // one. Past the invites kept a device makes one only in place of its own, unless
    // `pastCapacity`: a member of a room, which no limit of what the server holds may shut out.
    createInvite(ownerDeviceId: string, { pastCapacity = false } = {}): Invite | "at capacity" {
      const now = clock();
      dropExpired(now);
      if (invites.size >= invitesKept && !inviteOfOwner.has(ownerDeviceId) && !pastCapacity) return "at capacity";
      revoke(ownerDeviceId);
      const invite = { token: newOpaqueToken(), expiresAt: now + inviteLifetimeMs, ownerDeviceId };
      invites.set(invite.token, invite);
      inviteOfOwner.set(ownerDeviceId, invite);
      return { token: invite.token, expiresAt: invite.expiresAt };
    },

    revokeInvite: revoke,

    // The owner of the room that an unexpired invite token opens.
    ownerByInvite(token: string): string | undefined {
      const invite = invites.get(token);
      if (invite === undefined || clock() >= invite.expiresAt) return undefined;
      return invite.ownerDeviceId;
    },

    // How many invites are kept, expired ones not yet dropped included.
    inviteCount: () => invites.size,
  };
}

export type OwnRooms = ReturnType<typeof createOwnRooms>;
