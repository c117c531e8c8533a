import { invoke } from "./bridge";
import { isInsideHost } from "./hostGlobal";

// Hands the current invite link (or none) to the host, whose tray copies it. A refusal rejects
// with the host's code text unchanged.
export async function publishInvite(link: string | null): Promise<void> {
  if (!isInsideHost()) return;
  await invoke("invite_publish", { link });
}
