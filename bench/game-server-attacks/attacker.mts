// An attacker's process: one attack's clients, or its share of them, driven by the benchmark.
import { attackPlans } from "./attackPlans.mts";
import type { AttackerContext, RunningAttack } from "./attackRole.mts";
import { serveParent } from "./childChannel.mts";

serveParent((context: AttackerContext & { attack: string }) => {
  const plan = attackPlans.find((candidate) => candidate.name === context.attack);
  if (plan === undefined) throw new Error(`No attack is called ${context.attack}.`);
  let running: RunningAttack | undefined;
  return {
    async prepare() {
      running = await plan.role(context);
      return { prepared: running.prepared };
    },
    start: () => running?.start(),
    stop: async () => ({ counters: await running?.stop() }),
  };
});
