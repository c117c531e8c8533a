import { z } from "zod";
import { uuidSchema } from "../game/uuid";
import { nicknameSchema, safeIntegerSchema } from "../game/valueKinds";
import { accessTokenSchema, tokenSchema, urlTextSchema } from "./valueKinds";

const roomCapacity = 6;

export const registrationRequestSchema = z.strictObject({
  nickname: nicknameSchema,
});
export type RegistrationRequest = z.infer<typeof registrationRequestSchema>;

export const deviceCredentialSchema = z.strictObject({
  deviceId: uuidSchema,
  secret: tokenSchema,
});
export type DeviceCredential = z.infer<typeof deviceCredentialSchema>;

export const deviceSessionSchema = z.strictObject({
  deviceId: uuidSchema,
  accessToken: accessTokenSchema,
  expiresAt: safeIntegerSchema,
});
export type DeviceSession = z.infer<typeof deviceSessionSchema>;

export const deviceRegistrationSchema = z.strictObject({
  ...deviceSessionSchema.shape,
  secret: tokenSchema,
});
export type DeviceRegistration = z.infer<typeof deviceRegistrationSchema>;

export const ownRoomSchema = z.strictObject({
  id: uuidSchema,
  ownerDeviceId: uuidSchema,
  maxParticipants: z.literal(roomCapacity),
});
export type OwnRoom = z.infer<typeof ownRoomSchema>;

export const roomInviteSchema = z.strictObject({
  link: urlTextSchema,
  expiresAt: safeIntegerSchema,
});
export type RoomInvite = z.infer<typeof roomInviteSchema>;
