import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { parseArgs } from "node:util";
import { attackPlans, type AttackPlan } from "./attackPlans.mts";

export type BenchOptions = {
  // A checkout whose scripts/game-server.sh starts the server under test.
  serverRoot: string;
  plans: AttackPlan[];
  // Replace every chosen attack's own lengths.
  seconds: number | undefined;
  afterSeconds: number | undefined;
  // The folder each attack's server keeps its devices in, a folder of its own per attack.
  store: string;
  storeIsTemporary: boolean;
  descriptorLimit: number;
  devices: number;
};

export const usage =
  "cd game-server && npx tsx ../bench/game-server-attacks.mts [--server ROOT] [--attack NAME]... [--seconds N] [--after N]" +
  " [--store DIR] [--descriptor-limit N] [--devices N]\n" +
  `attacks: ${attackPlans.map((plan) => plan.name).join(", ")} (all by default)`;

function whole(text: string | undefined, name: string): number | undefined {
  if (text === undefined) return undefined;
  const value = Number(text);
  if (!Number.isInteger(value) || value <= 0) throw new Error(`--${name} takes a whole number above 0.\n${usage}`);
  return value;
}

export function parseOptions(args: string[]): BenchOptions {
  const { values } = parseArgs({
    args,
    options: {
      server: { type: "string" },
      attack: { type: "string", multiple: true },
      seconds: { type: "string" },
      after: { type: "string" },
      store: { type: "string" },
      "descriptor-limit": { type: "string" },
      devices: { type: "string" },
    },
  });
  const names = values.attack?.flatMap((entry) => entry.split(",")) ?? attackPlans.map((plan) => plan.name);
  const plans = names.map((name) => {
    const plan = attackPlans.find((candidate) => candidate.name === name);
    if (plan === undefined) throw new Error(`No attack is called ${name}.\n${usage}`);
    return plan;
  });
  return {
    serverRoot: resolve(values.server ?? resolve(import.meta.dirname, "../..")),
    plans,
    seconds: whole(values.seconds, "seconds"),
    afterSeconds: whole(values.after, "after"),
    store: values.store === undefined ? mkdtempSync(join(tmpdir(), "pebblewick-attacks-")) : resolve(values.store),
    storeIsTemporary: values.store === undefined,
    descriptorLimit: whole(values["descriptor-limit"], "descriptor-limit") ?? 4096,
    devices: whole(values.devices, "devices") ?? 2000,
  };
}
