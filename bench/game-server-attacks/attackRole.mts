// What every attack's attacker side offers its process: prepared (devices registered, connections
// open) it starts on the word, and stopped it closes every connection at once and counts.
export type AttackSettings = { devices: number; descriptorLimit: number };

export type AttackerContext = { origin: string; part: number; parts: number; settings: AttackSettings };

// Counters add up over the attack's processes; `closedByServer` counts the attacker's connections
// the server closed before the attacker did.
export type AttackCounters = Record<string, number> & { closedByServer: number };

export type RunningAttack = {
  // What the preparation showed, one line each.
  prepared: string[];
  start: () => void;
  stop: () => Promise<AttackCounters>;
};

export type AttackRole = (context: AttackerContext) => Promise<RunningAttack>;

// The share of `total` clients that part `part` of `parts` runs: its first client and how many.
export function shareOf(total: number, part: number, parts: number): { first: number; count: number } {
  const each = Math.ceil(total / parts);
  const first = Math.min(total, part * each);
  return { first, count: Math.min(each, total - first) };
}
