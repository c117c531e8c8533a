import type { ActionKind, Movement, Vec2 } from "../../../pages/game";
import type { ProfileUpdate } from "../../../pages/net";
import { ok, refuse, type AckResult } from "../results";
import type { Broadcast, RoomHub } from "./roomHub";
import type { RoomSession } from "./roomSession";
import { stillMovement, type Visit } from "./visit";

// Action ids remembered per visit, so a repeated "player:action" is taken once.
const rememberedActionIds = 32;
const rememberedCommandIds = 32;

// What one member may do in its visit. Sequence numbers that do not rise belong to a message
// overtaken by a newer one: it is acknowledged and dropped.
export function createPlayerCommands(hub: RoomHub, broadcast: Broadcast, renameDevice: (id: string, nickname: string) => void) {
  function inSession(visit: Visit, run: (session: RoomSession) => AckResult): AckResult {
    const session = hub.sessionOf(visit);
    return session === undefined ? refuse("SESSION_ENDED") : run(session);
  }

  function hostOnly(visit: Visit, commandId: string, run: (session: RoomSession) => AckResult): AckResult {
    if (visit.role !== "host") return refuse("UNAUTHORIZED");
    return inSession(visit, (session) => {
      if (session.recentCommandIds.includes(commandId)) return ok;
      session.recentCommandIds = [...session.recentCommandIds, commandId].slice(-rememberedCommandIds);
      return run(session);
    });
  }

  return {
    input(visit: Visit, seq: number, movement: Movement): AckResult {
      if (seq <= visit.inputSeq) return ok;
      visit.inputSeq = seq;
      visit.movement = movement;
      return ok;
    },

    action(visit: Visit, actionId: string, action: ActionKind): AckResult {
      if (visit.recentActionIds.includes(actionId)) return ok;
      visit.recentActionIds = [...visit.recentActionIds, actionId].slice(-rememberedActionIds);
      if (visit.playing && visit.pendingAction === undefined) visit.pendingAction = action;
      return ok;
    },

    mode(visit: Visit, seq: number, playing: boolean): AckResult {
      if (seq <= visit.modeSeq) return ok;
      visit.modeSeq = seq;
      visit.playing = playing;
      if (!playing) {
        visit.movement = stillMovement;
        visit.pendingAction = undefined;
      }
      return ok;
    },

    position(visit: Visit, seq: number, position: Vec2): AckResult {
      return inSession(visit, (session) => {
        if (session.focused) return refuse("ROOM_UNAVAILABLE");
        if (visit.playing) return refuse("INVALID_INPUT");
        if (seq <= visit.modeSeq) return ok;
        visit.modeSeq = seq;
        visit.pendingPosition = position;
        return ok;
      });
    },

    chat(visit: Visit, seq: number, current: string, previous: string): AckResult {
      return inSession(visit, (session) => {
        if (seq <= visit.chatSeq) return ok;
        visit.chatSeq = seq;
        session.chatRevision += 1;
        visit.chat = { current, previous, updatedAt: session.chatRevision };
        return ok;
      });
    },

    profile(visit: Visit, update: ProfileUpdate): AckResult {
      return inSession(visit, (session) => {
        if (update.nickname !== undefined) {
          visit.nickname = update.nickname;
          renameDevice(visit.deviceId, update.nickname);
        }
        if (update.skin !== undefined && update.skin !== visit.skin) {
          visit.skin = update.skin;
          broadcast(session.channel, "room:profiles", session.profiles());
        }
        return ok;
      });
    },

    focus(visit: Visit, commandId: string, focused: boolean): AckResult {
      return hostOnly(visit, commandId, (session) => {
        hub.setFocused(session, focused);
        return ok;
      });
    },

    kick(visit: Visit, commandId: string, targetPlayerId: string): AckResult {
      return hostOnly(visit, commandId, (session) => {
        const target = session.visits.find((other) => other.deviceId === targetPlayerId && other.role === "guest");
        if (target === undefined) return refuse("INVALID_INPUT");
        session.ban(target.deviceId);
        hub.endVisit(target, "KICKED", true);
        return ok;
      });
    },

    clear(visit: Visit, commandId: string): AckResult {
      return hostOnly(visit, commandId, (session) => {
        for (const guest of session.visits.filter((other) => other.role === "guest")) hub.endVisit(guest, "KICKED", true);
        return ok;
      });
    },
  };
}

export type PlayerCommands = ReturnType<typeof createPlayerCommands>;
