// The records of the REST and realtime interfaces that the pages share with the server.
// Until the pages' record module exists these are declared here, on the pages' own value
// kinds; this file is the one to replace by imports from it.
import { z } from "zod";
import { boundsSchema, nicknameSchema, uuidSchema } from "../../pages/game";
import { skinIdSchema } from "../../pages/game/skinId";

export const serverErrorCodes = [
  "INVALID_INPUT",
  "UNAUTHORIZED",
  "INVALID_INVITE",
  "ROOM_FULL",
  "HOST_OFFLINE",
  "ROOM_UNAVAILABLE",
  "KICKED",
  "SELF_VISIT",
  "ALREADY_VISITING",
  "SESSION_ENDED",
  "RATE_LIMITED",
  "INCOMPATIBLE_VERSION",
  "INTERNAL_ERROR",
  "CONNECTION_LOST",
] as const;
export const serverErrorCodeSchema = z.enum(serverErrorCodes);
export type ServerErrorCode = z.infer<typeof serverErrorCodeSchema>;

export const tokenSchema = z.string().regex(/^[A-Za-z0-9_-]{43}$/);

export const registrationRequestSchema = z.strictObject({ nickname: nicknameSchema });

export const deviceCredentialSchema = z.strictObject({ deviceId: uuidSchema, secret: tokenSchema });

// Other keys are ignored, so newer clients may announce capabilities this server lacks.
export const connectionAuthenticationSchema = z.object({
  version: z.literal(2),
  token: z.string().min(1).max(4096),
  health: z.boolean().optional(),
  idleSnapshots: z.boolean().optional(),
});

export const hostRequestSchema = z.strictObject({
  version: z.literal(2),
  bounds: boundsSchema,
  focused: z.boolean().optional(),
});
export type HostRequest = z.infer<typeof hostRequestSchema>;

export const joinRequestSchema = z.strictObject({ version: z.literal(2), token: tokenSchema });

export const resumeRequestSchema = z.strictObject({
  version: z.literal(2),
  visitId: uuidSchema,
  resumeToken: tokenSchema,
});

export const profileUpdateSchema = z
  .strictObject({
    visitId: uuidSchema,
    nickname: nicknameSchema.optional(),
    skin: skinIdSchema.optional(),
  })
  .refine((update) => update.nickname !== undefined || update.skin !== undefined, {
    message: "A profile update needs a nickname or a skin.",
  });
export type ProfileUpdate = z.infer<typeof profileUpdateSchema>;
