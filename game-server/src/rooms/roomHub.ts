import { randomUUID } from "node:crypto";
import type { Bounds } from "../../../pages/game";
import type { ServerErrorCode } from "../../../pages/net";
import type { DeviceRegistry } from "../devices/deviceRegistry";
import type { Log } from "../log";
import { refuse, type EnterResult } from "../results";
import { newOpaqueToken, sameSecret } from "../devices/tokens";
import type { OwnRooms } from "./ownRooms";
import { createRoomSession, maxParticipants, type RoomSession } from "./roomSession";
import { newVisit, resetVisitInput, stillMovement, type Visit, type VisitPeer } from "./visit";

export type Broadcast = (channel: string, event: string, payload: unknown) => void;

type HubOptions = {
  devices: DeviceRegistry;
  ownRooms: OwnRooms;
  broadcast: Broadcast;
  // For what the next of its kind supersedes, so a connection not ready for it may skip it.
  broadcastLatest: Broadcast;
  log: Log;
  tickMs: number;
  resumeGraceMs: number;
  // Open rooms the server ticks at the most, and opened from one address; past either no other
  // room opens.
  rooms: number;
  roomsPerAddress: number;
  // Told when a device no longer has a visit the server keeps.
  visitEnded: (deviceId: string) => void;
};

// How long the end of a visit is remembered, so a late "visit:resume" learns why it ended.
const endedVisitMemory = 1000;

// The live room sessions and their visits. Every change of membership goes through here.
export function createRoomHub(options: HubOptions) {
  const { devices, ownRooms, broadcast, broadcastLatest, log } = options;
  const sessions = new Map<string, RoomSession>();
  const visits = new Map<string, { visit: Visit; session: RoomSession }>();
  const visitByPeer = new Map<VisitPeer, Visit>();
  const visitByDevice = new Map<string, Visit>();
  const endedVisits = new Map<string, ServerErrorCode>();
  // The address each room was opened from, and how many rooms each address has open.
  const addressOfRoom = new Map<RoomSession, string>();
  const roomsOfAddress = new Map<string, number>();

  function sessionOf(visit: Visit): RoomSession | undefined {
    return visits.get(visit.id)?.session;
  }

  function attach(visit: Visit, session: RoomSession, peer: VisitPeer): void {
    clearTimeout(visit.detachTimer);
    visit.detachTimer = undefined;
    if (visit.peer !== undefined && visit.peer !== peer) {
      visit.peer.exitChannel(session.channel);
      visitByPeer.delete(visit.peer);
    }
    visit.peer = peer;
    visitByPeer.set(peer, visit);
    peer.enterChannel(session.channel);
  }

  function rememberEnd(visitId: string, code: ServerErrorCode): void {
    endedVisits.set(visitId, code);
    if (endedVisits.size > endedVisitMemory) {
      const oldest = endedVisits.keys().next().value;
      if (oldest !== undefined) endedVisits.delete(oldest);
    }
  }

  // Ends a visit; `notify` is the code sent as "room:closed", none when the client left itself.
  function endVisit(visit: Visit, reason: ServerErrorCode, notify: boolean): void {
    const entry = visits.get(visit.id);
    if (entry === undefined) return;
    const { session } = entry;
    visits.delete(visit.id);
    if (visitByDevice.get(visit.deviceId) === visit) {
      visitByDevice.delete(visit.deviceId);
      options.visitEnded(visit.deviceId);
    }
    clearTimeout(visit.detachTimer);
    rememberEnd(visit.id, reason);
    if (visit.peer !== undefined) {
      visitByPeer.delete(visit.peer);
      visit.peer.exitChannel(session.channel);
      if (notify) visit.peer.emit("room:closed", refuse(reason));
      visit.peer = undefined;
    }
    session.removePlayer(visit);
    log(`visit ${visit.id} of ${visit.deviceId} ended: ${reason}`);
    if (visit.role === "host") closeSession(session, "HOST_OFFLINE");
    else if (visit.skin !== undefined) broadcast(session.channel, "room:profiles", session.profiles());
  }

  function closeSession(session: RoomSession, code: ServerErrorCode): void {
    if (sessions.get(session.ownerDeviceId) !== session) return;
    sessions.delete(session.ownerDeviceId);
    forgetAddress(session);
    for (const visit of [...session.visits]) endVisit(visit, code, true);
    log(`room ${session.roomId} closed: ${code}`);
  }

  function openedFrom(session: RoomSession, address: string): void {
    addressOfRoom.set(session, address);
    roomsOfAddress.set(address, (roomsOfAddress.get(address) ?? 0) + 1);
  }

  function forgetAddress(session: RoomSession): void {
    const address = addressOfRoom.get(session);
    if (address === undefined) return;
    addressOfRoom.delete(session);
    const left = (roomsOfAddress.get(address) ?? 1) - 1;
    if (left > 0) roomsOfAddress.set(address, left);
    else roomsOfAddress.delete(address);
  }

  // A room costs the server its ticks, whoever plays in it; no address may open the server's
  // rooms for itself.
  function roomFor(address: string): boolean {
    return sessions.size < options.rooms && (roomsOfAddress.get(address) ?? 0) < options.roomsPerAddress;
  }

  // One device plays in one visit at a time: entering from a new connection ends the old visit.
  function endOtherVisitOf(deviceId: string): void {
    const previous = visitByDevice.get(deviceId);
    if (previous !== undefined) endVisit(previous, "SESSION_ENDED", true);
  }

  function entered(visit: Visit, session: RoomSession): EnterResult {
    return {
      ok: true,
      roomId: session.roomId,
      worldId: session.worldId,
      visitId: visit.id,
      playerId: visit.deviceId,
      resumeToken: visit.resumeToken,
      role: visit.role,
      snapshot: session.snapshot(),
    };
  }

  function admit(deviceId: string, role: Visit["role"], session: RoomSession, peer: VisitPeer): Visit {
    const nickname = devices.find(deviceId)?.nickname ?? "?";
    const visit = newVisit({ id: randomUUID(), deviceId, role, resumeToken: newOpaqueToken(), nickname });
    session.addPlayer(visit);
    visits.set(visit.id, { visit, session });
    visitByDevice.set(deviceId, visit);
    attach(visit, session, peer);
    log(`visit ${visit.id} of ${deviceId} entered room ${session.roomId} as ${role}`);
    return visit;
  }

  function setFocused(session: RoomSession, focused: boolean): void {
    session.focused = focused;
    if (focused) for (const visit of session.visits.filter((v) => v.role === "guest")) endVisit(visit, "ROOM_UNAVAILABLE", true);
  }

  return {
    sessionOf,
    setFocused,
    endVisit,

    host(deviceId: string, bounds: Bounds, focused: boolean, peer: VisitPeer): EnterResult {
      if (!peer.open()) return refuse("SESSION_ENDED");
      if (visitByPeer.has(peer)) return refuse("ALREADY_VISITING");
      const room = ownRooms.roomOf(deviceId);
      let session = sessions.get(deviceId);
      const previousHost = session?.visits.find((visit) => visit.role === "host");
      if (session !== undefined && previousHost !== undefined) {
        // The owner came back on a new connection: its world and guests carry on.
        const visit = takeOver(previousHost, session, peer);
        setFocused(session, focused);
        return entered(visit, session);
      }
      if (session === undefined && !roomFor(peer.address)) return refuse("RATE_LIMITED");
      endOtherVisitOf(deviceId);
      session = createRoomSession(room.id, deviceId, bounds, options.tickMs);
      sessions.set(deviceId, session);
      openedFrom(session, peer.address);
      const visit = admit(deviceId, "host", session, peer);
      setFocused(session, focused);
      return entered(visit, session);
    },

    join(deviceId: string, inviteToken: string, peer: VisitPeer): EnterResult {
      if (!peer.open()) return refuse("SESSION_ENDED");
      if (visitByPeer.has(peer)) return refuse("ALREADY_VISITING");
      const owner = ownRooms.ownerByInvite(inviteToken);
      if (owner === undefined) return refuse("INVALID_INVITE");
      if (owner === deviceId) return refuse("SELF_VISIT");
      const session = sessions.get(owner);
      if (session === undefined) return refuse("HOST_OFFLINE");
      if (session.focused) return refuse("ROOM_UNAVAILABLE");
      if (session.bannedDevices.has(deviceId)) return refuse("KICKED");
      const staying = session.visits.filter((visit) => visit.deviceId !== deviceId);
      if (staying.length >= maxParticipants) return refuse("ROOM_FULL");
      endOtherVisitOf(deviceId);
      return entered(admit(deviceId, "guest", session, peer), session);
    },

    resume(deviceId: string, visitId: string, resumeToken: string, peer: VisitPeer): EnterResult {
      if (!peer.open()) return refuse("SESSION_ENDED");
      const entry = visits.get(visitId);
      if (entry === undefined) return refuse(endedVisits.get(visitId) ?? "SESSION_ENDED");
      const { visit, session } = entry;
      if (visit.deviceId !== deviceId || !sameSecret(resumeToken, visit.resumeToken)) return refuse("SESSION_ENDED");
      const current = visitByPeer.get(peer);
      if (current !== undefined && current !== visit) return refuse("ALREADY_VISITING");
      return entered(takeOver(visit, session, peer), session);
    },

    // The client's own leave: no "room:closed" for it.
    leave(peer: VisitPeer, visitId: string): void {
      const visit = visitByPeer.get(peer);
      if (visit?.id === visitId) endVisit(visit, "SESSION_ENDED", false);
    },

    // The connection is gone; the visit waits for a resume before it ends.
    detach(peer: VisitPeer): void {
      const visit = visitByPeer.get(peer);
      if (visit === undefined) return;
      visitByPeer.delete(peer);
      visit.peer = undefined;
      visit.movement = stillMovement;
      visit.detachTimer = setTimeout(() => endVisit(visit, "SESSION_ENDED", false), options.resumeGraceMs);
    },

    // The visit this connection holds under this id, if any.
    visitOf(peer: VisitPeer, visitId: string): Visit | undefined {
      const visit = visitByPeer.get(peer);
      return visit?.id === visitId ? visit : undefined;
    },

    visitOfDevice(deviceId: string): Visit | undefined {
      return visitByDevice.get(deviceId);
    },

    sessionOfOwner(ownerDeviceId: string): RoomSession | undefined {
      return sessions.get(ownerDeviceId);
    },

    closeSession,

    tick(): void {
      for (const session of [...sessions.values()]) {
        try {
          session.step();
        } catch (error) {
          log(`room ${session.roomId} failed its step: ${String(error)}`);
          closeSession(session, "INTERNAL_ERROR");
          continue;
        }
        broadcastLatest(session.channel, "world:snapshot", session.snapshot());
      }
    },

    dispose(): void {
      for (const { visit } of visits.values()) clearTimeout(visit.detachTimer);
    },
  };

  function takeOver(visit: Visit, session: RoomSession, peer: VisitPeer): Visit {
    if (visit.peer !== undefined && visit.peer !== peer) visit.peer.emit("room:closed", refuse("SESSION_ENDED"));
    attach(visit, session, peer);
    visit.resumeToken = newOpaqueToken();
    resetVisitInput(visit);
    return visit;
  }
}

export type RoomHub = ReturnType<typeof createRoomHub>;
