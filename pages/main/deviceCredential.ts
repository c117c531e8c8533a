import { readCredentialText, writeCredentialText } from "../host/credential";
import { deviceCredentialSchema, type DeviceCredential } from "../net";
import { AppError } from "../net/appError";

export const INVALID_CREDENTIAL = "INVALID_CREDENTIAL";
const keyringUnavailableText =
  "이 컴퓨터의 키링(Secret Service)이 없거나 잠겨 있어 연결 정보를 저장하지 못했어요.";
// A stored credential that cannot be opened most often means the keyring no longer holds the key
// that sealed it, which no unlocking mends; so a read names that cause beside the locked keyring.
const keyringCannotOpenText =
  "저장된 연결 정보를 열지 못했어요. 키링(Secret Service)이 잠겨 있거나, 연결 정보를 보호한 키가 키링에 없어요.";

// Without an unlocked keyring holding its key the host can neither seal nor open the credential,
// and trying again changes nothing, so the user is told the cause rather than to retry.
async function withKeyringCause<T>(call: Promise<T>, causeText: string): Promise<T> {
  try {
    return await call;
  } catch (failure: unknown) {
    if (failure === "CREDENTIAL_PROTECTION_FAILED") throw new AppError(causeText);
    throw failure;
  }
}

// Server origin to credential, in the order the origins were first stored. A Map, so that an
// origin such as "__proto__" is an entry like any other and never reaches an object's prototype.
export type DeviceCredentialMap = Map<string, DeviceCredential>;

// The stored map's own entries as they stand, unchecked; null when nothing is stored.
async function readStoredEntries(): Promise<[string, unknown][] | null> {
  const text = await withKeyringCause(readCredentialText(), keyringCannotOpenText);
  if (text === null) return null;
  if (typeof text !== "string") {
    throw new Error(INVALID_CREDENTIAL);
  }
  const parsed: unknown = JSON.parse(text);
  if (typeof parsed !== "object" || parsed === null || Array.isArray(parsed)) {
    throw new Error(INVALID_CREDENTIAL);
  }
  return Object.entries(parsed);
}

// Compact JSON with the entries in the map's order; an object would put integer-like keys first.
export function serializeDeviceCredentialMap(map: DeviceCredentialMap): string {
  const entries = [...map].map(([origin, credential]) => `${JSON.stringify(origin)}:${JSON.stringify(credential)}`);
  return `{${entries.join(",")}}`;
}

export async function readDeviceCredential(origin: string): Promise<DeviceCredential | undefined> {
  const entries = await readStoredEntries();
  const entry = entries?.find(([stored]) => stored === origin);
  return entry === undefined ? undefined : deviceCredentialSchema.parse(entry[1]);
}

// The whole stored map, every entry checked: one invalid entry fails the read.
async function readStoredMap(): Promise<DeviceCredentialMap> {
  const map: DeviceCredentialMap = new Map();
  for (const [stored, value] of (await readStoredEntries()) ?? []) {
    map.set(stored, deviceCredentialSchema.parse(value));
  }
  return map;
}

// A registration is stored right after the server made it; if the stored map could not take it,
// the server would keep a device nobody can use. So the whole map is checked before registering.
export async function checkStoredCredentialMap(): Promise<void> {
  await readStoredMap();
}

// Re-reads the map for every write and keeps every other entry; a single invalid stored entry
// fails the write before anything is stored, so a damaged map is never overwritten.
export async function writeDeviceCredential(origin: string, credential: DeviceCredential): Promise<void> {
  const map = await readStoredMap();
  map.set(origin, deviceCredentialSchema.parse(credential));
  await withKeyringCause(writeCredentialText(serializeDeviceCredentialMap(map)), keyringUnavailableText);
}
