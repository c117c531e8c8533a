import { invoke } from "./bridge";
import { isInsideHost } from "./hostGlobal";

// Tells the host that the overlay's renderer failed, so it stops and hides the overlay until
// the user shows it again. Outside the host there is no overlay to stop.
export async function reportRendererFailure(): Promise<void> {
  if (!isInsideHost()) return;
  await invoke("overlay_renderer_failed");
}
