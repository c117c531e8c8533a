import type { AttackCounters } from "./attackRole.mts";

// The attackers' own figures as the plans describe them, from counters summed over their processes.

export const perSecond = (count: number | undefined, seconds: number) => `${Math.round((count ?? 0) / seconds)}/s`;

const meanMs = (micros: number | undefined, count: number | undefined) =>
  count === undefined || count === 0 ? "-" : ((micros ?? 0) / count / 1000).toFixed(1);

// Realtime connections held open, opened again after every refusal and cut.
export const fleetFigures = (c: AttackCounters) =>
  `${c["held"]} of ${c["connections"]} connections held at the end; ${c["opened"]} opened in all, ${c["refused"]} refused,` +
  ` ${c["unanswered"]} unanswered, ${c.closedByServer} closed by the server`;

export const floodFigures = (c: AttackCounters, seconds: number) =>
  `messages written at ${perSecond(c["sent"], seconds)} (${perSecond((c["sent"] ?? 0) / (c["connections"] ?? 1), seconds)} a connection); ${fleetFigures(c)}`;

export const pipelineFigures = (c: AttackCounters, seconds: number) =>
  `${c["answers"]} answers (${perSecond(c["answers"], seconds)}) to ${c["sent"]} requests sent, ${c["refused"]} of them refused (429 or 503);` +
  ` the server closed a connection ${c.closedByServer} times`;

export const pacedRestFigures = (c: AttackCounters, seconds: number) =>
  `${c["addresses"]} addresses sent ${c["sent"]} requests (${perSecond(c["sent"], seconds)}): ${c["answered"]} answered, ${c["refused"]} refused,` +
  ` ${c["failed"]} failed;` +
  ` a request took ${meanMs(c["firstMicros"], c["firstCount"])} ms in the first 10 s, ${meanMs(c["lastMicros"], c["lastCount"])} ms in the last 10 s`;

export const roomFigures = (c: AttackCounters) =>
  `${c["roomsAtEnd"]} rooms hosted at the end; ${c["hosted"]} hosted in all, ${c["hostsRefused"]} refused, ${c["hostsUnanswered"]} unanswered; ${fleetFigures(c)}`;

export const roomShareFigures = (c: AttackCounters) =>
  `${c["hosted"]} rooms hosted from one address, ${c["hostsRefused"]} refused; a host from another address hosted ${c["newcomerHosted"]} times,` +
  ` refused ${c["newcomerRefused"]}; ${fleetFigures(c)}`;

export const halfSentFigures = (c: AttackCounters) =>
  `${c["peakOpen"]} connections open at the most (aim ${c["target"]}), ${c["heldAtEnd"]} at the end, ${c["opened"]} opened in all,` +
  ` ${c["failedToConnect"]} failed to connect; of the ${c.closedByServer} the server closed, ${c["closedAtOnce"]} within a second of opening`;

export const deviceFigures = (c: AttackCounters) =>
  `the device held ${c["held"]} of its ${c["connections"]} connections at the end; ${c["opened"]} let in in all, ${c["refused"]} refused,` +
  ` ${c["unanswered"]} unanswered, ${c.closedByServer} closed by the server; ${c["othersHeld"]} connections of others held`;

export const neverSeenFigures = (c: AttackCounters, seconds: number) =>
  `${c["addresses"]} addresses sent a request each (${perSecond(c["addresses"], seconds)}): ${c["answered"]} answered, ${c["refusedForLoad"]} refused for load (429 or 503),` +
  ` ${c["failed"]} failed`;

export const unsignedFigures = (c: AttackCounters) =>
  `${c["peakOpen"]} connections open at the most, ${c["heldAtEnd"]} at the end, ${c["opened"]} opened in all, ${c["refused"]} refused;` +
  ` of the ${c.closedByServer} the server closed, ${c["closedWithinASecond"]} within a second of opening`;

export const slowBodyFigures = (c: AttackCounters) =>
  `${c["peakOpen"]} connections open at the most (aim ${c["target"]}), ${c["opened"]} opened in all, ${c["failedToConnect"]} failed to connect,` +
  ` ${c.closedByServer} closed by the server unanswered; ${c["answered"]} answered, ${c["tooSlow"]} of them 408, ${c["atCapacity"]} 503,` +
  ` ${c["overBudget"]} 429` +
  (c["cutTogether"] === 0 ? "" : `; ${c["cutTogether"]} held when cut all at once`);

export const heldFigures = (c: AttackCounters) =>
  `${c["peakOpen"]} connections open at the most (aim ${c["target"]}), ${c["heldAtEnd"]} at the end, ${c["opened"]} opened in all,` +
  ` ${c["failedToConnect"]} failed to connect; first answers: ${c["upgraded"]} 101, ${c["refused"]} 429 or 503, ${c["otherStatus"]} other;` +
  ` of the ${c.closedByServer} the server closed, ${c["closedAtOnce"]} within a second of opening`;
