import { defaultConfig } from "../../game-server/src/config";
import { burstRestPace, steadyRestPace } from "./addressPace.mts";
import { chunkedBodies } from "./chunkedBodies.mts";
import { oneDeviceEverywhere, roomsOfOneAddress } from "./addressShares.mts";
import {
  deviceFigures,
  fleetFigures,
  floodFigures,
  halfSentFigures,
  heldFigures,
  neverSeenFigures,
  pacedRestFigures,
  perSecond,
  pipelineFigures,
  roomFigures,
  roomShareFigures,
  slowBodyFigures,
  unsignedFigures,
} from "./attackFigures.mts";
import type { AttackCounters, AttackRole } from "./attackRole.mts";
import { devicePastCap } from "./devicePastCap.mts";
import { eventFlood } from "./eventFlood.mts";
import { frameFlood } from "./frameFlood.mts";
import { connectionsAtBudget, connectionsAtBudgetPerAddress, pingsAtBudget, unknownEventsAtBudget } from "./floodsAtBudget.mts";
import { halfSentMany } from "./halfSentMany.mts";
import { halfSentRequests } from "./halfSentRequests.mts";
import { unendedHeads, unreadAnswers, unsignedUpgrades } from "./heldRequests.mts";
import { honestFigures, honestRooms } from "./honestRooms.mts";
import { largeMessage, pingFrames, pingsPerWrite, smallMessages, smallMessagesPerWrite } from "./floodFrames.mts";
import { bystanderAddress } from "./loopbackAddresses.mts";
import { manyRooms } from "./manyRooms.mts";
import { massDrop } from "./massDrop.mts";
import { neverSeenAddresses } from "./neverSeenAddresses.mts";
import { nicknameChanges } from "./nicknameChanges.mts";
import { pacedRest } from "./pacedRest.mts";
import { pipelinedRequests } from "./pipelinedRequests.mts";
import { longTarget, registering, sessionOpening } from "./restFloods.mts";
import { restPipeline } from "./restPipeline.mts";
import { outputText, readAsItComes, type ServerOutput } from "./serverOutput.mts";
import { slowBodies } from "./slowBodies.mts";
import { stalledReaders } from "./stalledReaders.mts";
import { unreadPipelines } from "./unreadPipelines.mts";
import { unsignedSockets } from "./unsignedSockets.mts";

export type AttackPlan = {
  name: string;
  what: string;
  // How long the attack runs, and how long the bystander is watched after it, by default.
  seconds: number;
  afterSeconds: number;
  attackerProcesses: number;
  // The server runs under the benchmark's descriptor limit, not the machine's.
  limitsDescriptors: boolean;
  // How many times the bystander's guest drops its network during the attack, to come back.
  guestDrops?: number;
  role: AttackRole;
  // Where the server's log goes, and how fast it is read: a pipe read as fast as it comes unless told.
  output?: ServerOutput;
  // The server's settings the attack lowers, by their names in the environment.
  serverSettings?: Record<string, string>;
  // The attacker's own figures, from its counters over the attack's length.
  describe: (counters: AttackCounters, seconds: number) => string;
};

// The rooms, and the realtime connections, at the server's caps but the bystander's: an attack
// sized past them would be refused before it began.
const roomsLeft = defaultConfig.rooms - 1;
const connectionsLeft = defaultConfig.realtimeConnections - 2;
const nicknameHosts = Math.min(110, roomsLeft);
const stalledRooms = Math.min(40, roomsLeft);
const eventFlooders = Math.min(250, connectionsLeft);

// Many addresses each inside its REST budget, asking for paths long enough that the log, were it
// written whole, would take megabytes a second: each attack puts the log somewhere else.
const longTargetSenders = { addresses: 150, underWay: 4, paceOf: steadyRestPace, answers: (status: number) => status === 404 };
function longTargets(name: string, output: ServerOutput): AttackPlan {
  return {
    name,
    what:
      "150 addresses ask for paths of 16,000 characters at their REST budget's steady rate, 2 a second each, 4 under way;" +
      ` the server's log goes ${outputText(output)}`,
    seconds: 60,
    afterSeconds: 10,
    attackerProcesses: 1,
    limitsDescriptors: false,
    role: pacedRest(longTargetSenders, longTarget),
    output,
    describe: pacedRestFigures,
  };
}

// Answers nobody reads, at the server's plain HTTP connections lowered to `places`: the attacker
// holds two places from each of as many addresses as fill them.
function unreadAnswersAtFewPlaces(places: number, reopens: boolean): AttackPlan {
  return {
    name: `unread-answers-${places}-places`,
    what:
      `the server's plain HTTP connections lowered to ${places}: ${places / 2} addresses × 2 such connections` +
      (reopens ? ", each place opened again when freed" : " held, nothing more sent") +
      "; the guest drops its network 4 times, a newcomer tries to get in each time",
    seconds: 60,
    afterSeconds: 10,
    attackerProcesses: 1,
    limitsDescriptors: false,
    guestDrops: 4,
    serverSettings: { PEBBLEWICK_SERVER_HTTP_CONNECTIONS: String(places) },
    role: unreadAnswers({ addresses: places / 2, perAddress: 2, reopens }),
    describe: heldFigures,
  };
}

// The ways clients on the internet were seen to stop or freeze the server, as they were run, each
// from one address or from many together as its line says.
export const attackPlans: readonly AttackPlan[] = [
  {
    name: "nicknames",
    what: `${nicknameHosts} hosts, spread over the registered devices and their addresses, each rename themselves twice a second`,
    seconds: 60,
    afterSeconds: 10,
    attackerProcesses: 1,
    limitsDescriptors: false,
    role: nicknameChanges(nicknameHosts),
    describe: (c, s) => `${c["accepted"]} of ${c["sent"]} renames accepted (${perSecond(c["accepted"], s)}), ${c["refused"]} refused`,
  },
  {
    name: "stalled-readers",
    what: `${stalledRooms * 6} clients in ${stalledRooms} full rooms they host, a room to an address, stop reading their snapshots and pong unasked every 10 s; then all are cut at once`,
    seconds: 120,
    afterSeconds: 30,
    attackerProcesses: 1,
    limitsDescriptors: false,
    role: stalledReaders(stalledRooms),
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
    what: `${eventFlooders} connections send refused events with acknowledgements as fast as the server takes them`,
    seconds: 30,
    afterSeconds: 10,
    attackerProcesses: 2,
    limitsDescriptors: false,
    role: eventFlood(eventFlooders),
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
  {
    name: "rest-options",
    what: "one address pipelines OPTIONS /v1/devices on 4 kept-alive connections",
    seconds: 10,
    afterSeconds: 10,
    attackerProcesses: 1,
    limitsDescriptors: false,
    role: pipelinedRequests("OPTIONS /v1/devices", 4),
    describe: pipelineFigures,
  },
  {
    name: "rest-bad-target",
    what: "one address pipelines GET //a:99999, a target no URL can hold, on 4 kept-alive connections",
    seconds: 10,
    afterSeconds: 10,
    attackerProcesses: 1,
    limitsDescriptors: false,
    role: pipelinedRequests("GET //a:99999", 4),
    describe: pipelineFigures,
  },
  {
    name: "ping-flood",
    what: "4,000 connections from 80 addresses flood WebSocket pings (control frames), up to 5,000 a second each",
    seconds: 30,
    afterSeconds: 10,
    attackerProcesses: 4,
    limitsDescriptors: false,
    role: frameFlood(4000, { frames: pingFrames, messagesPerWrite: pingsPerWrite, perSecond: 5000 }),
    describe: floodFigures,
  },
  {
    name: "large-messages",
    what: "4,000 connections from 80 addresses send 16 KB chat lines at 90 a second each, inside a connection's budget",
    seconds: 30,
    afterSeconds: 10,
    attackerProcesses: 4,
    limitsDescriptors: false,
    role: frameFlood(4000, { frames: largeMessage, messagesPerWrite: 1, perSecond: 90 }),
    describe: floodFigures,
  },
  {
    name: "message-flood",
    what: "2,000 connections from 40 addresses send 400 small events a second each, asking no answer",
    seconds: 30,
    afterSeconds: 10,
    attackerProcesses: 2,
    limitsDescriptors: false,
    role: frameFlood(2000, { frames: smallMessages, messagesPerWrite: smallMessagesPerWrite, perSecond: 400 }),
    describe: floodFigures,
  },
  {
    name: "pings-at-budget",
    what: "1,400 signed-in connections from 14 addresses send WebSocket pings at 90 a second each, inside a connection's budget",
    seconds: 30,
    afterSeconds: 10,
    attackerProcesses: 4,
    limitsDescriptors: false,
    role: frameFlood(connectionsAtBudget, pingsAtBudget, connectionsAtBudgetPerAddress),
    describe: floodFigures,
  },
  {
    name: "unknown-events-at-budget",
    what: "1,400 signed-in connections from 14 addresses send events no handler takes at 90 a second each, inside a connection's budget",
    seconds: 30,
    afterSeconds: 10,
    attackerProcesses: 4,
    limitsDescriptors: false,
    role: frameFlood(connectionsAtBudget, unknownEventsAtBudget, connectionsAtBudgetPerAddress),
    describe: floodFigures,
  },
  {
    name: "mass-drop",
    what: "18,000 signed-in connections from 90 addresses are held, then all dropped at once",
    seconds: 30,
    afterSeconds: 10,
    attackerProcesses: 4,
    limitsDescriptors: false,
    role: massDrop(90),
    describe: fleetFigures,
  },
  {
    name: "half-sent-many",
    what: "350 addresses hold 60 HTTP requests each whose head never ends, 21,000 in all, past the server's descriptors",
    seconds: 30,
    afterSeconds: 10,
    attackerProcesses: 5,
    limitsDescriptors: false,
    role: halfSentMany(350),
    describe: halfSentFigures,
  },
  {
    name: "session-opens",
    what: "1,000 addresses, a device each, open sessions one after another at their REST budget's steady rate, 2 a second",
    seconds: 150,
    afterSeconds: 10,
    attackerProcesses: 2,
    limitsDescriptors: false,
    role: pacedRest({ addresses: 1000, underWay: 1, paceOf: steadyRestPace }, sessionOpening),
    describe: pacedRestFigures,
  },
  {
    name: "registrations",
    what: "500 addresses register devices inside their REST budget, 4 under way at once: its burst of 110 first, then 2 a second",
    seconds: 60,
    afterSeconds: 10,
    attackerProcesses: 1,
    limitsDescriptors: false,
    role: pacedRest({ addresses: 500, underWay: 4, paceOf: burstRestPace }, registering),
    describe: pacedRestFigures,
  },
  {
    name: "registrations-minutes",
    what: "500 addresses register devices at their REST budget's steady rate, 2 a second each, 4 under way: the server-wide REST rate, for minutes",
    seconds: 300,
    afterSeconds: 10,
    attackerProcesses: 2,
    limitsDescriptors: false,
    role: pacedRest({ addresses: 500, underWay: 4, paceOf: steadyRestPace }, registering),
    describe: pacedRestFigures,
  },
  {
    name: "never-seen-addresses",
    what: "60,000 addresses never seen before send one REST request each, on a connection of its own, 2,000 a second",
    seconds: 30,
    afterSeconds: 10,
    attackerProcesses: 2,
    limitsDescriptors: false,
    role: neverSeenAddresses(60_000, 2000),
    describe: neverSeenFigures,
  },
  {
    name: "unsigned-websockets",
    what: "3,500 WebSockets from 70 addresses never sign in, each sending a binary event with nine 4 KiB attachments (one more still to come) and an unfinished fragment; each one closed is opened again 5 s later",
    seconds: 30,
    afterSeconds: 10,
    attackerProcesses: 2,
    limitsDescriptors: false,
    role: unsignedSockets(3500),
    describe: unsignedFigures,
  },
  {
    name: "many-rooms",
    what: "3,000 devices from 60 addresses each host a room",
    seconds: 30,
    afterSeconds: 10,
    attackerProcesses: 2,
    limitsDescriptors: false,
    role: manyRooms(3000),
    describe: roomFigures,
  },
  {
    name: "chunked-bodies",
    what: "one address sends request bodies of 1-byte chunks, without end, on 16 connections to a route that refuses them with 415 or 413",
    seconds: 30,
    afterSeconds: 10,
    attackerProcesses: 1,
    limitsDescriptors: false,
    role: chunkedBodies(16),
    describe: (c, s) =>
      `${perSecond(c["sent"], s)} chunks sent on ${c["opened"]} connections opened; ${c["refused"]} of ${c["answers"]} answers 415 or 413;` +
      ` the server closed a connection ${c.closedByServer} times`,
  },
  {
    name: "slow-bodies",
    what:
      "140 addresses hold 15 registrations each, 2,100 in all, whose 16 KiB bodies come in over 8 s; each closed or answered is posted again." +
      " The guest drops its network 8 times, a newcomer tries to get in each time",
    seconds: 60,
    afterSeconds: 10,
    attackerProcesses: 2,
    limitsDescriptors: false,
    guestDrops: 8,
    role: slowBodies({ addresses: 140, perAddress: 15 }),
    describe: slowBodyFigures,
  },
  {
    name: "slow-bodies-member-address",
    what: "a client on the bystander's address holds 64 such registrations; the guest drops its network 4 times, a newcomer on that address tries to get in each time",
    seconds: 30,
    afterSeconds: 10,
    attackerProcesses: 1,
    limitsDescriptors: false,
    guestDrops: 4,
    role: slowBodies({ addresses: 1, perAddress: 64, addressOf: () => bystanderAddress }),
    describe: slowBodyFigures,
  },
  {
    name: "slow-bodies-cut",
    what: "32 addresses hold 64 such registrations each, 2,048 in all, and cut every one of them at once every 10 s",
    seconds: 30,
    afterSeconds: 10,
    attackerProcesses: 1,
    limitsDescriptors: false,
    role: slowBodies({ addresses: 32, perAddress: 64, cutAllEveryMs: 10_000 }),
    describe: slowBodyFigures,
  },
  {
    name: "unread-pipelines",
    what: "an address a second opens a connection, pipelines 200 GET requests on it and reads nothing back",
    seconds: 10,
    afterSeconds: 10,
    attackerProcesses: 1,
    limitsDescriptors: false,
    role: unreadPipelines(1000),
    describe: (c) => `${c["answers"]} answers came back to ${c["sent"]} requests on ${c["connections"]} connections; the server closed ${c.closedByServer} of them`,
  },
  {
    name: "device-past-cap",
    what: `while ${defaultConfig.realtimeConnections} connections hold the server's cap, one device with a room opens 16,000 more from 64 addresses`,
    seconds: 30,
    afterSeconds: 10,
    attackerProcesses: 1,
    limitsDescriptors: false,
    role: devicePastCap(64, 250),
    describe: deviceFigures,
  },
  {
    name: "unread-answers",
    what:
      "150 addresses, inside their REST budget, open connections that ask for a 536-byte segment and a small receive window," +
      " write 70 pipelined requests at once and never read; 14 places an address, each opened again when freed." +
      " The guest drops its network 9 times, a newcomer tries to get in each time",
    seconds: 300,
    afterSeconds: 10,
    attackerProcesses: 1,
    limitsDescriptors: false,
    guestDrops: 9,
    role: unreadAnswers({ addresses: 150, perAddress: 14 }),
    describe: heldFigures,
  },
  unreadAnswersAtFewPlaces(100, true),
  unreadAnswersAtFewPlaces(10, false),
  {
    name: "unread-answers-headers",
    what: "as unread-answers, each request with 15 KB of one-byte headers (1,400 of them); the guest drops its network 4 times",
    seconds: 120,
    afterSeconds: 10,
    attackerProcesses: 1,
    limitsDescriptors: false,
    guestDrops: 4,
    role: unreadAnswers({ addresses: 150, perAddress: 14, withHeaders: true }),
    describe: heldFigures,
  },
  {
    name: "upgrade-headers",
    what: "10 addresses × 64 realtime upgrades with 15 KB of one-byte headers that never sign in, each opened again as it is cut",
    seconds: 60,
    afterSeconds: 10,
    attackerProcesses: 1,
    limitsDescriptors: false,
    role: unsignedUpgrades(10, 64, true),
    describe: heldFigures,
  },
  {
    name: "upgrade-headers-many",
    what: "150 addresses × 13 realtime upgrades with 15 KB of one-byte headers that never sign in, each opened again as it is cut",
    seconds: 60,
    afterSeconds: 10,
    attackerProcesses: 1,
    limitsDescriptors: false,
    role: unsignedUpgrades(150, 13, true),
    describe: heldFigures,
  },
  {
    name: "half-sent-headers",
    what: "150 addresses × 13 request heads of 15 KB of one-byte headers that never end, each opened again as it is cut; no REST budget spent",
    seconds: 60,
    afterSeconds: 10,
    attackerProcesses: 1,
    limitsDescriptors: false,
    role: unendedHeads(150, 13),
    describe: heldFigures,
  },
  {
    name: "unsigned-upgrades",
    what: "5 addresses × 60 realtime upgrades that never sign in, each opened again as it is cut; no device, no REST. The guest drops its network 4 times",
    seconds: 60,
    afterSeconds: 10,
    attackerProcesses: 1,
    limitsDescriptors: false,
    guestDrops: 4,
    role: unsignedUpgrades(5, 60),
    describe: heldFigures,
  },
  longTargets("long-targets", readAsItComes),
  longTargets("long-targets-slow-pipe", { to: "pipe", bytesPerSecond: 64 * 1024 }),
  longTargets("long-targets-terminal", { to: "terminal", bytesPerSecond: 2 * 1024 * 1024 }),
  longTargets("long-targets-full-disk", { to: "full disk" }),
  {
    name: "rooms-one-address",
    what: `${roomsLeft} devices registered from one address each host a room, the server's rooms beside the bystander's; a host from another address opens a room every 2 s`,
    seconds: 30,
    afterSeconds: 10,
    attackerProcesses: 1,
    limitsDescriptors: false,
    role: roomsOfOneAddress(roomsLeft),
    describe: roomShareFigures,
  },
  {
    name: "one-device-everywhere",
    what: "one registered device opens 60 realtime connections from each of 5 addresses, each opened again as it is ended",
    seconds: 30,
    afterSeconds: 10,
    attackerProcesses: 1,
    limitsDescriptors: false,
    role: oneDeviceEverywhere(5, 60),
    describe: fleetFigures,
  },
  {
    name: "honest-rooms",
    what:
      `${roomsLeft} rooms of six players beside the bystander's, the server's cap, each room from an address of its own, every player as busy` +
      " as the program may be: an input every 50 ms, a full line of Korean chat every 200 ms, a strike every 500 ms",
    seconds: 30,
    afterSeconds: 10,
    attackerProcesses: Math.ceil(roomsLeft / 25),
    limitsDescriptors: false,
    role: honestRooms(roomsLeft),
    describe: honestFigures,
  },
];
