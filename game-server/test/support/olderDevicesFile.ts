import type { StoredDevice } from "../../src/devices/storedDevice";

// devices.json as earlier servers wrote it, before the devices moved to a database.
export function olderDevicesFile(devices: readonly StoredDevice[]): string {
  const entries = devices.map(({ id, nickname, secretDigest }) => ({ id, nickname, secretSha256: secretDigest.toString("hex") }));
  return `${JSON.stringify({ version: 1, devices: entries }, null, 2)}\n`;
}
