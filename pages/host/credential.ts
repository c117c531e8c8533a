import { invoke } from "./bridge";
import { isInsideHost } from "./hostGlobal";

// The stored map text as the host answers it: null when nothing is stored. Outside the host
// nothing is ever stored.
export async function readCredentialText(): Promise<unknown> {
  if (!isInsideHost()) return null;
  return invoke("credential_read");
}

// Replaces the whole stored map; outside the host it stores nothing.
export async function writeCredentialText(text: string): Promise<void> {
  if (!isInsideHost()) return;
  await invoke("credential_write", { credential: text });
}
