import { defaultSkinId, skinIdSchema, type SkinId } from "../game/skinId";

export const characterChoiceKey = "pebblewick.character";

export function readCharacterChoice(): SkinId {
  let stored: string | null;
  try {
    stored = localStorage.getItem(characterChoiceKey);
  } catch {
    // A storage the page may not use reads like an empty one.
    return defaultSkinId;
  }
  const parsed = skinIdSchema.safeParse(stored);
  return parsed.success ? parsed.data : defaultSkinId;
}

export function writeCharacterChoice(skin: unknown): void {
  const valid = skinIdSchema.parse(skin);
  localStorage.setItem(characterChoiceKey, valid);
}

function isLocalStorage(area: Storage | null): boolean {
  try {
    return area !== null && area === localStorage;
  } catch {
    return false;
  }
}

// The platform fires `storage` only in the other documents of the origin, so a
// page never hears its own writes through this subscription.
export function subscribeCharacterChoice(onSkin: (skin: SkinId) => void): () => void {
  const listener = (event: StorageEvent): void => {
    if (!isLocalStorage(event.storageArea)) return;
    if (event.key !== characterChoiceKey && event.key !== null) return;
    onSkin(readCharacterChoice());
  };
  window.addEventListener("storage", listener);
  onSkin(readCharacterChoice());
  return () => window.removeEventListener("storage", listener);
}
