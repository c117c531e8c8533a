import type { Bounds } from "../../pages/game/records";
import { countEstablished } from "./openConnections.mts";
import { addressOfClient } from "./loopbackAddresses.mts";
import { openRawRealtime, type RawRealtime } from "./rawRealtime.mts";
import type { RegisteredDevice } from "./registerDevices.mts";
import { restRequest } from "./restRequests.mts";

const bounds: Bounds = { width: 1920, height: 1080 };

// A realtime connection for the device of the attacker's client with that number, from its address.
export function openClient(origin: string, device: RegisteredDevice, client: number): Promise<RawRealtime> {
  return openRawRealtime(origin, device.accessToken, addressOfClient(client));
}

// A realtime connection for each device, the attacker's clients `first` on, each from its address.
export function openClients(origin: string, devices: readonly RegisteredDevice[], first: number): Promise<RawRealtime[]> {
  return Promise.all(devices.map((device, index) => openClient(origin, device, first + index)));
}

// Hosts the client's own room, so that the server sends it a snapshot every tick: its visit's id.
export async function hostRoom(client: RawRealtime): Promise<string> {
  const answer = (await client.request("room:host", { version: 2, bounds })) as { ok: boolean; visitId?: string; code?: string };
  if (!answer.ok || answer.visitId === undefined) throw new Error(`room:host was refused: ${answer.code ?? "?"}`);
  return answer.visitId;
}

// The invite to the room of the attacker's client with that number, asked from its address.
export async function inviteToken(origin: string, device: RegisteredDevice, client: number): Promise<string> {
  const answer = await restRequest(origin, "/v1/rooms/me/invites", addressOfClient(client), { accessToken: device.accessToken });
  const link = (answer.body as { link?: string } | undefined)?.link;
  if (answer.status !== 201 || link === undefined) throw new Error(`An invite was answered with ${answer.status}.`);
  return link.slice(link.lastIndexOf("/") + 1);
}

export async function joinRoom(client: RawRealtime, token: string): Promise<void> {
  const answer = (await client.request("visit:join", { version: 2, token })) as { ok: boolean; code?: string };
  if (!answer.ok) throw new Error(`visit:join was refused: ${answer.code ?? "?"}`);
}

// Cuts every connection at once, after counting those the server had closed already.
export function cutAll(clients: readonly RawRealtime[]): number {
  const closedByServer = clients.length - countEstablished(clients.map((client) => client.socket));
  for (const client of clients) client.close();
  return closedByServer;
}
