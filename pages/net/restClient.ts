import {
  deviceCredentialSchema,
  deviceRegistrationSchema,
  deviceSessionSchema,
  ownRoomSchema,
  roomInviteSchema,
  type DeviceCredential,
  type DeviceRegistration,
  type DeviceSession,
  type OwnRoom,
  type RoomInvite,
} from "./deviceRecords";
import type { RequestJson } from "./requestJson";
import { okResultSchema, type OkResult } from "./results";

export type RestClient = {
  registerDevice: (nickname: string, signal?: AbortSignal) => Promise<DeviceRegistration>;
  openDeviceSession: (credential: DeviceCredential, signal?: AbortSignal) => Promise<DeviceSession>;
  fetchOwnRoom: (session: DeviceSession, signal?: AbortSignal) => Promise<OwnRoom>;
  createInvite: (session: DeviceSession) => Promise<RoomInvite>;
  revokeInvite: (session: DeviceSession) => Promise<OkResult>;
};

// Each call is one request: a failure goes to the caller, and the user repeats the action.
export function createRestClient(requestJson: RequestJson): RestClient {
  return {
    registerDevice: async (nickname, signal) =>
      deviceRegistrationSchema.parse(await requestJson("/v1/devices", "POST", { body: { nickname }, signal })),
    openDeviceSession: async (credential, signal) => {
      // The credential comes from protected storage that another build may have written.
      const body = deviceCredentialSchema.parse(credential);
      return deviceSessionSchema.parse(await requestJson("/v1/devices/session", "POST", { body, signal }));
    },
    fetchOwnRoom: async (session, signal) =>
      ownRoomSchema.parse(await requestJson("/v1/rooms/me", "GET", { accessToken: session.accessToken, signal })),
    createInvite: async (session) =>
      roomInviteSchema.parse(await requestJson("/v1/rooms/me/invites", "POST", { accessToken: session.accessToken })),
    revokeInvite: async (session) =>
      okResultSchema.parse(
        await requestJson("/v1/rooms/me/invites/current", "DELETE", { accessToken: session.accessToken }),
      ),
  };
}
