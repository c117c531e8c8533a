import { deviceCredentialSchema, registrationRequestSchema } from "../../../pages/net";
import type { DeviceRegistry } from "../devices/deviceRegistry";
import type { OwnRooms } from "../rooms/ownRooms";
import { maxParticipants } from "../rooms/roomSession";
import { atCapacity, failure, type Route } from "./route";

// `inRoom` tells whether a device has a visit the server keeps for it, which no limit of what the
// server holds may take from it.
export function deviceRoutes(devices: DeviceRegistry, ownRooms: OwnRooms, publicOrigin: () => string, inRoom: (deviceId: string) => boolean): Route[] {
  return [
    {
      method: "POST",
      path: "/v1/devices",
      authenticated: false,
      readsBody: true,
      run: async ({ body }) => {
        const parsed = registrationRequestSchema.safeParse(body);
        if (!parsed.success) return failure(400, "INVALID_INPUT");
        const registration = await devices.register(parsed.data.nickname);
        if (registration === "at capacity") return atCapacity;
        return registration === undefined ? failure(500, "INTERNAL_ERROR") : { status: 201, body: registration };
      },
    },
    {
      method: "POST",
      path: "/v1/devices/session",
      authenticated: false,
      readsBody: true,
      run: ({ body }) => {
        const parsed = deviceCredentialSchema.safeParse(body);
        if (!parsed.success) return failure(400, "INVALID_INPUT");
        const { deviceId, secret } = parsed.data;
        const session = devices.openSession(deviceId, secret, { pastCapacity: inRoom(deviceId) });
        if (session === "at capacity") return atCapacity;
        return session === undefined ? failure(401, "UNAUTHORIZED") : { status: 200, body: session };
      },
    },
    {
      method: "GET",
      path: "/v1/rooms/me",
      authenticated: true,
      readsBody: false,
      run: ({ device }) => ({ status: 200, body: { ...ownRooms.roomOf(deviceOf(device)), maxParticipants } }),
    },
    {
      method: "POST",
      path: "/v1/rooms/me/invites",
      authenticated: true,
      readsBody: false,
      run: ({ device }) => {
        const owner = deviceOf(device);
        const invite = ownRooms.createInvite(owner, { pastCapacity: inRoom(owner) });
        if (invite === "at capacity") return atCapacity;
        return { status: 201, body: { link: `${publicOrigin()}/join/${invite.token}`, expiresAt: invite.expiresAt } };
      },
    },
    {
      method: "DELETE",
      path: "/v1/rooms/me/invites/current",
      authenticated: true,
      readsBody: false,
      run: ({ device }) => {
        ownRooms.revokeInvite(deviceOf(device));
        return { status: 200, body: { ok: true } };
      },
    },
  ];
}

function deviceOf(device: { id: string } | undefined): string {
  if (device === undefined) throw new Error("An authenticated route ran without a device.");
  return device.id;
}
