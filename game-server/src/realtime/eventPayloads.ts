// Payloads that the clients build without a shared record; the server checks them here.
import { z } from "zod";
import { actionKindSchema, movementSchema, safeIntegerSchema, uuidSchema, vec2Schema } from "../../../pages/game";
import { maxChatTextLength } from "../../../pages/game/limits";

const sequenceSchema = safeIntegerSchema.min(1);
const chatTextSchema = z.string().refine((text) => text.length <= maxChatTextLength);

export const leavePayloadSchema = uuidSchema;

export const inputPayloadSchema = z.strictObject({
  visitId: uuidSchema,
  seq: sequenceSchema,
  movement: movementSchema,
});

export const actionPayloadSchema = z.strictObject({
  visitId: uuidSchema,
  actionId: uuidSchema,
  action: actionKindSchema,
});

export const modePayloadSchema = z.strictObject({
  visitId: uuidSchema,
  seq: sequenceSchema,
  playing: z.boolean(),
});

export const positionPayloadSchema = z.strictObject({
  visitId: uuidSchema,
  seq: sequenceSchema,
  position: vec2Schema,
});

export const chatPayloadSchema = z.strictObject({
  visitId: uuidSchema,
  seq: sequenceSchema,
  current: chatTextSchema,
  previous: chatTextSchema,
});

export const focusPayloadSchema = z.strictObject({
  visitId: uuidSchema,
  commandId: uuidSchema,
  focused: z.boolean(),
});

export const kickPayloadSchema = z.strictObject({
  visitId: uuidSchema,
  commandId: uuidSchema,
  targetPlayerId: uuidSchema,
});

export const clearPayloadSchema = z.strictObject({ visitId: uuidSchema, commandId: uuidSchema });
