import { z } from "zod";
import { maxChatTextLength } from "../game/limits";
import { actionKindSchema, movementSchema, vec2Schema } from "../game/records";
import { uuidSchema } from "../game/uuid";
import { safeIntegerSchema, utf16TextSchema } from "../game/valueKinds";

// The payloads that the realtime client builds itself. The page sends them without checking;
// the server checks what it receives against these.

const seqSchema = safeIntegerSchema.min(1);
const chatTextSchema = utf16TextSchema(0, maxChatTextLength);

export const visitLeaveSchema = z.strictObject({
  visitId: uuidSchema,
});
export type VisitLeave = z.infer<typeof visitLeaveSchema>;

export const playerInputSchema = z.strictObject({
  visitId: uuidSchema,
  seq: seqSchema,
  movement: movementSchema,
});
export type PlayerInputPayload = z.infer<typeof playerInputSchema>;

export const playerActionSchema = z.strictObject({
  visitId: uuidSchema,
  actionId: uuidSchema,
  action: actionKindSchema,
});
export type PlayerActionPayload = z.infer<typeof playerActionSchema>;

export const playerModeSchema = z.strictObject({
  visitId: uuidSchema,
  seq: seqSchema,
  playing: z.boolean(),
});
export type PlayerModePayload = z.infer<typeof playerModeSchema>;

export const playerPositionSchema = z.strictObject({
  visitId: uuidSchema,
  seq: seqSchema,
  position: vec2Schema,
});
export type PlayerPositionPayload = z.infer<typeof playerPositionSchema>;

export const playerChatSchema = z.strictObject({
  visitId: uuidSchema,
  seq: seqSchema,
  current: chatTextSchema,
  previous: chatTextSchema,
});
export type PlayerChatPayload = z.infer<typeof playerChatSchema>;

export const roomFocusSchema = z.strictObject({
  visitId: uuidSchema,
  commandId: uuidSchema,
  focused: z.boolean(),
});
export type RoomFocusPayload = z.infer<typeof roomFocusSchema>;

export const visitKickSchema = z.strictObject({
  visitId: uuidSchema,
  commandId: uuidSchema,
  targetPlayerId: uuidSchema,
});
export type VisitKickPayload = z.infer<typeof visitKickSchema>;

export const visitClearSchema = z.strictObject({
  visitId: uuidSchema,
  commandId: uuidSchema,
});
export type VisitClearPayload = z.infer<typeof visitClearSchema>;
