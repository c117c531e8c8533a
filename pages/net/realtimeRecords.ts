import { z } from "zod";
import { boundsSchema } from "../game/records";
import { skinIdSchema } from "../game/skinId";
import { maxMembers } from "../game/limits";
import { worldSnapshotSchema } from "../game/snapshot";
import { uuidSchema } from "../game/uuid";
import { nicknameSchema } from "../game/valueKinds";
import { errorResultSchema } from "./results";
import { accessTokenSchema, tokenSchema } from "./valueKinds";

const protocolVersion = z.literal(2);

// The one record that ignores keys it does not know: a newer client may offer capabilities an
// older server has never heard of, and the connection must still open.
export const connectionAuthSchema = z.object({
  version: protocolVersion,
  token: accessTokenSchema,
  health: z.boolean().optional(),
  idleSnapshots: z.boolean().optional(),
});
export type ConnectionAuth = z.infer<typeof connectionAuthSchema>;

export const hostRequestSchema = z.strictObject({
  version: protocolVersion,
  bounds: boundsSchema,
  focused: z.boolean().optional(),
});
export type HostRequest = z.infer<typeof hostRequestSchema>;

export const joinRequestSchema = z.strictObject({
  version: protocolVersion,
  token: tokenSchema,
});
export type JoinRequest = z.infer<typeof joinRequestSchema>;

export const resumeRequestSchema = z.strictObject({
  version: protocolVersion,
  visitId: uuidSchema,
  resumeToken: tokenSchema,
});
export type ResumeRequest = z.infer<typeof resumeRequestSchema>;

export const enteredSchema = z.strictObject({
  ok: z.literal(true),
  roomId: uuidSchema,
  worldId: uuidSchema,
  visitId: uuidSchema,
  playerId: uuidSchema,
  resumeToken: tokenSchema,
  role: z.enum(["host", "guest"]),
  snapshot: worldSnapshotSchema,
});
export type Entered = z.infer<typeof enteredSchema>;

export const enterResultSchema = z.discriminatedUnion("ok", [enteredSchema, errorResultSchema]);
export type EnterResult = z.infer<typeof enterResultSchema>;

export const profileUpdateSchema = z
  .strictObject({
    visitId: uuidSchema,
    nickname: nicknameSchema.optional(),
    skin: skinIdSchema.optional(),
  })
  .refine((update) => update.nickname !== undefined || update.skin !== undefined, {
    message: "Expected a nickname or a skin.",
  });
export type ProfileUpdate = z.infer<typeof profileUpdateSchema>;

export const roomProfileSchema = z.strictObject({
  playerId: uuidSchema,
  skin: skinIdSchema,
});
export type RoomProfile = z.infer<typeof roomProfileSchema>;

export const roomProfilesSchema = z.strictObject({
  roomId: uuidSchema,
  worldId: uuidSchema,
  profiles: z.array(roomProfileSchema).max(maxMembers),
});
export type RoomProfiles = z.infer<typeof roomProfilesSchema>;

export const serverFeaturesSchema = z.strictObject({
  workDrag: z.literal(true),
});
export type ServerFeatures = z.infer<typeof serverFeaturesSchema>;
