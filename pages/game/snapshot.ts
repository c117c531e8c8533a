import { z } from "zod";
import { maxChatLines, maxChatTextLength, maxMembers } from "./limits";
import { worldSchema } from "./records";
import { skinIdSchema } from "./skinId";
import { uuidSchema } from "./uuid";
import { nicknameSchema, safeIntegerSchema, utf16TextSchema } from "./valueKinds";

export const chatLineSchema = z.strictObject({
  playerId: uuidSchema,
  current: utf16TextSchema(0, maxChatTextLength),
  previous: utf16TextSchema(0, maxChatTextLength),
  updatedAt: safeIntegerSchema,
});
export type ChatLine = z.infer<typeof chatLineSchema>;

export const roomMemberSchema = z.strictObject({
  playerId: uuidSchema,
  nickname: nicknameSchema,
  role: z.enum(["host", "guest"]),
  skin: skinIdSchema.optional(),
});
export type RoomMember = z.infer<typeof roomMemberSchema>;

export const worldSnapshotSchema = z.strictObject({
  version: z.literal(2),
  roomId: uuidSchema,
  worldId: uuidSchema,
  world: worldSchema,
  // Absent reads as no chat; null is a malformed value, not "no chat".
  chats: z.array(chatLineSchema).max(maxChatLines).default(() => []),
  members: z.array(roomMemberSchema).max(maxMembers),
  lastProcessedSeq: z.record(uuidSchema, safeIntegerSchema),
});
export type WorldSnapshot = z.infer<typeof worldSnapshotSchema>;
