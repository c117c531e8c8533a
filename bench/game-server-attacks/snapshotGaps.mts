import { percentile } from "../support/percentile.mts";

export type Phase = "setup" | "attack" | "after";
export type GapFigures = { worstMs: number; p99Ms: number; gaps: number };

// The time between the snapshots each of the bystander's clients receives, kept by the phase in
// which each gap began: a silence the attack began is the attack's however long it lasts, and
// only one that began after the attacking connections were cut is the cut's. A silence under way
// when the attack starts is the attack's; nothing before it is counted.
export function createSnapshotGaps() {
  let phase: Phase = "setup";
  const gaps: Record<Phase, number[]> = { setup: [], attack: [], after: [] };
  const last = new Map<string, { at: number; phase: Phase }>();
  const figures = (values: number[]): GapFigures => ({ worstMs: percentile(values, 1), p99Ms: percentile(values, 0.99), gaps: values.length });
  return {
    received(client: string): void {
      const now = performance.now();
      const previous = last.get(client);
      if (previous !== undefined) gaps[previous.phase].push(now - previous.at);
      last.set(client, { at: now, phase });
    },
    // A client that drops its connection on purpose: its silence until it is back is no gap.
    forget(client: string): void {
      last.delete(client);
    },
    enter(next: Phase): void {
      phase = next;
      if (next !== "attack") return;
      for (const previous of last.values()) previous.phase = "attack";
    },
    // The silence since each client's last snapshot counts too: a client that hears nothing more
    // has not got its room back.
    report(): { attack: GapFigures; after: GapFigures } {
      const now = performance.now();
      for (const previous of last.values()) gaps[previous.phase].push(now - previous.at);
      return { attack: figures(gaps.attack), after: figures(gaps.after) };
    },
  };
}
