import type { AttackCounters, AttackRole } from "./attackRole.mts";
import { eventFlood } from "./eventFlood.mts";
import { halfSentRequests } from "./halfSentRequests.mts";
import { nicknameChanges } from "./nicknameChanges.mts";
import { restPipeline } from "./restPipeline.mts";
import { stalledReaders } from "./stalledReaders.mts";

export type AttackPlan = {
  name: string;
  what: string;
  // How long the attack runs, and how long the bystander is watched after it, by default.
  seconds: number;
  afterSeconds: number;
  attackerProcesses: number;
  // The server runs under the benchmark's descriptor limit, not the machine's.
  limitsDescriptors: boolean;
  role: AttackRole;
  // The attacker's own figures, from its counters over the attack's length.
  describe: (counters: AttackCounters, seconds: number) => string;
};

const perSecond = (count: number | undefined, seconds: number) => `${Math.round((count ?? 0) / seconds)}/s`;

// The ways one client on the internet was seen to stop or freeze the server, as they were run.
export const attackPlans: readonly AttackPlan[] = [
  {
    name: "nicknames",
    what: "110 hosts, among the registered devices, each rename themselves twice a second",
    seconds: 60,
    afterSeconds: 10,
    attackerProcesses: 1,
    limitsDescriptors: false,
    role: nicknameChanges,
    describe: (c, s) => `${c["accepted"]} of ${c["sent"]} renames accepted (${perSecond(c["accepted"], s)}), ${c["refused"]} refused`,
  },
  {
    name: "stalled-readers",
    what: "240 clients in 40 full rooms they host stop reading their snapshots and pong unasked every 10 s; then all are cut at once",
    seconds: 120,
    afterSeconds: 30,
    attackerProcesses: 1,
    limitsDescriptors: false,
    role: stalledReaders,
    describe: (c) => `${c["connections"]} connections held`,
  },
  {
    name: "event-flood",
    what: "one connection sends refused events with acknowledgements, up to 40,000 a second",
    seconds: 30,
    afterSeconds: 10,
    attackerProcesses: 1,
    limitsDescriptors: false,
    role: eventFlood(1),
    describe: (c, s) => `${perSecond(c["sent"], s)} events sent, ${perSecond(c["answered"], s)} answered`,
  },
  {
    name: "event-flood-many",
    what: "250 connections send refused events with acknowledgements as fast as the server takes them",
    seconds: 30,
    afterSeconds: 10,
    attackerProcesses: 2,
    limitsDescriptors: false,
    role: eventFlood(250),
    describe: (c, s) => `${perSecond(c["sent"], s)} events sent, ${perSecond(c["answered"], s)} answered`,
  },
  {
    name: "rest-pipeline",
    what: "one keep-alive connection pipelines REST requests past its address's rate limit",
    seconds: 30,
    afterSeconds: 10,
    attackerProcesses: 1,
    limitsDescriptors: false,
    role: restPipeline,
    describe: (c, s) => `${perSecond(c["answers"], s)} answers, ${perSecond(c["refusedForRate"], s)} of them 429`,
  },
  {
    name: "half-sent-requests",
    what: "one address holds HTTP requests whose head never ends, more than the server has descriptors",
    seconds: 30,
    afterSeconds: 10,
    attackerProcesses: 1,
    limitsDescriptors: true,
    role: halfSentRequests,
    describe: (c) =>
      `${c["peakOpen"]} connections open at the most (aim ${c["target"]}), ${c["heldAtEnd"]} at the end, ${c["failedToConnect"]} failed to connect;` +
      ` of the ${c.closedByServer} the server closed, ${c["closedAtOnce"]} within a second of opening`,
  },
];
