import { percentile } from "../support/percentile.mts";

export type Phase = "setup" | "attack" | "after";
export type GapFigures = { worstMs: number; p99Ms: number; gaps: number };

// The time between the snapshots each of the bystander's clients receives, kept by the phase of
// the run in which each gap ended. What comes before the attack is not counted.
export function createSnapshotGaps() {
  let phase: Phase = "setup";
  const gaps: Record<Phase, number[]> = { setup: [], attack: [], after: [] };
  const lastAt = new Map<string, number>();
  const figures = (values: number[]): GapFigures => ({
    worstMs: percentile(values, 1),
    p99Ms: percentile(values, 0.99),
    gaps: values.length,
  });
  return {
    received(client: string): void {
      const now = performance.now();
      const last = lastAt.get(client);
      if (last !== undefined) gaps[phase].push(now - last);
      lastAt.set(client, now);
    },
    enter(next: Phase): void {
      phase = next;
    },
    // The silence since each client's last snapshot counts too: a client that hears nothing more
    // has not got its room back.
    report(): { attack: GapFigures; after: GapFigures } {
      const now = performance.now();
      for (const last of lastAt.values()) gaps[phase].push(now - last);
      return { attack: figures(gaps.attack), after: figures(gaps.after) };
    },
  };
}
