import type { ActionKind, Movement, Vec2 } from "../../../pages/game";
import type { SkinId } from "../../../pages/game/skinId";

// The connection a visit is currently attached to: the admission's record of it, so that which of a
// device's connections holds its visit is known here alone.
export type VisitPeer = {
  // The address the connection comes from, as its budgets are counted.
  address: string;
  // Whether a visit may be attached to it: a connection closing, or closed, holds none.
  open: () => boolean;
  emit: (event: string, payload: unknown) => void;
  enterChannel: (channel: string) => void;
  exitChannel: (channel: string) => void;
};

export type ChatEntry = { current: string; previous: string; updatedAt: number };

// One member's presence in one room session; the player id is the device id.
export type Visit = {
  id: string;
  deviceId: string;
  role: "host" | "guest";
  resumeToken: string;
  peer: VisitPeer | undefined;
  detachTimer: NodeJS.Timeout | undefined;
  nickname: string;
  skin: SkinId | undefined;
  chat: ChatEntry | undefined;
  inputSeq: number;
  modeSeq: number;
  chatSeq: number;
  movement: Movement;
  playing: boolean;
  pendingAction: ActionKind | undefined;
  pendingPosition: Vec2 | undefined;
  recentActionIds: string[];
};

export const stillMovement: Movement = { x: 0, y: 0 };

export function newVisit(fields: Pick<Visit, "id" | "deviceId" | "role" | "resumeToken" | "nickname">): Visit {
  return {
    ...fields,
    peer: undefined,
    detachTimer: undefined,
    skin: undefined,
    chat: undefined,
    inputSeq: 0,
    modeSeq: 0,
    chatSeq: 0,
    movement: stillMovement,
    playing: true,
    pendingAction: undefined,
    pendingPosition: undefined,
    recentActionIds: [],
  };
}

// A resumed visit starts its sequences afresh, as the client does.
export function resetVisitInput(visit: Visit): void {
  visit.inputSeq = 0;
  visit.modeSeq = 0;
  visit.chatSeq = 0;
  visit.movement = stillMovement;
  visit.playing = true;
  visit.pendingAction = undefined;
  visit.pendingPosition = undefined;
}
