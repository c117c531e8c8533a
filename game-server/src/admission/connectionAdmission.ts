import type { IncomingMessage } from "node:http";
import type { Socket } from "node:net";
import { createAddressLimiters } from "../limits/addressLimiters";
import { clientAddress } from "../limits/clientAddress";
import { createOpenConnections, type Admission } from "../limits/openConnections";
import { createPlainConnections } from "../limits/plainConnections";
import type { Clock } from "../limits/rateLimiter";
import type { RefusalLog } from "../limits/refusalLog";
import type { Jobs } from "../limits/spreadWork";
import { createConnectionRecord, type ConnectionRecord, type Provision, type SocketActions } from "./connectionRecord";
import { createDeviceConnections } from "./deviceConnections";

// How often a device may come back past the limits: the pages try three times for each drop.
// Without a budget of its own, a device that closes its connection and opens another at once
// would have its address's handshakes without end.
const comebacksPerMinute = 12;

type AdmissionOptions = {
  httpConnectionsPerAddress: number;
  httpConnections: number;
  connectionsPerAddress: number;
  realtimeConnections: number;
  handshakesPerMinute: number;
  addressesKept: number;
  allowedOrigins: readonly string[];
  clock: Clock;
  refusals: RefusalLog;
  // Where the ends of plain connections are handed, to be spread over turns of the loop.
  ends: Jobs;
  // Whether an address has spent its answers of 429, so that its new connections are let in only
  // for a member coming back to its visit.
  shutOut: (address: string) => boolean;
  // The visit the server keeps for the device, which no limit may take from it, with the
  // connection that holds it, if one does.
  visitOfDevice: (deviceId: string) => { peer: unknown } | undefined;
};

// A connection that has not signed in has yet to show it is anyone's: those together hold a share
// of the realtime connections of their own, so that clients that never sign in, however often they
// come back, take the server's realtime connections only from this many addresses at the least,
// and at most this share of them however many addresses they have.
const addressesHoldingUnsigned = 30;
const unsignedShareOfServer = 1 / 2;

// The device a handshake's token names, or what the token is refused with. `comebackOnly` for a
// token that lapsed while its device keeps a visit: the connection may come back to that visit and
// act in it, and enter no other.
export type HandshakeDevice = { deviceId: string; comebackOnly: boolean } | { refusal: "UNAUTHORIZED" | "INCOMPATIBLE_VERSION" };

// What becomes of a new TCP connection.
export type Arrival = "plain" | "members only" | "server full" | "address full";

// What a handshake comes to: signed in, refused with a code the pages show, or closed with no
// answer, as an upgrade refused before the handshake would be.
export type SignIn = "signed in" | "closed" | "RATE_LIMITED" | "UNAUTHORIZED" | "INCOMPATIBLE_VERSION";

// Every decision on who may hold a connection, and of which kind, from its first byte to its
// sign-in, in the order a connection meets them. Each check decides once, at the stage it belongs
// to. What a connection may cost once it is in (its budgets of messages and bytes, what it
// leaves unread) is the connection guard's.
export function createConnectionAdmission(options: AdmissionOptions) {
  const { refusals, visitOfDevice } = options;
  const keepsVisit = (deviceId: string) => visitOfDevice(deviceId) !== undefined;
  const plain = createPlainConnections(options.httpConnectionsPerAddress, options.httpConnections, { clock: options.clock, ends: options.ends });
  const realtime = createOpenConnections(options.connectionsPerAddress, options.realtimeConnections);
  const unsigned = createOpenConnections(
    Math.max(1, Math.floor(options.realtimeConnections / addressesHoldingUnsigned)),
    Math.max(1, Math.floor(options.realtimeConnections * unsignedShareOfServer)),
  );
  const handshakes = createAddressLimiters(options.handshakesPerMinute, options.clock, options.addressesKept);
  const comebacks = createAddressLimiters(comebacksPerMinute, options.clock, options.addressesKept);
  const devices = createDeviceConnections((deviceId) => visitOfDevice(deviceId)?.peer);
  const records = new WeakMap<Socket, ConnectionRecord>();

  function arrived(socket: Socket): Arrival {
    const address = clientAddress(socket);
    const admission = plain.admit(socket);
    if (admission === "server full") {
      refusals.note(address, "connections refused at capacity");
      return admission;
    }
    if (admission === "address full") {
      refusals.note(address, "connections refused");
      return admission;
    }
    const membersOnly = options.shutOut(address);
    records.set(socket, createConnectionRecord(socket, membersOnly));
    return membersOnly ? "members only" : "plain";
  }

  // Whether the upgrade goes ahead; past the realtime limits it goes ahead provisionally.
  function upgradeAsked(request: IncomingMessage): boolean {
    const tcp = request.socket;
    const origin = request.headers.origin;
    // A browser always names the page's origin; other clients (tests, bots) send none. A page of
    // another origin must not open a connection with a token it got hold of.
    if (origin !== undefined && !options.allowedOrigins.includes(origin)) {
      refusals.note(clientAddress(tcp), "upgrades refused for their origin");
      return false;
    }
    // The pages speak the fourth revision of the transport; an older client would be upgraded
    // only to be refused inside the WebSocket, in words it cannot read.
    if (new URLSearchParams((request.url ?? "").split("?")[1] ?? "").get("EIO") !== "4") {
      refusals.note(clientAddress(tcp), "upgrades refused for their protocol");
      return false;
    }
    const record = records.get(tcp);
    if (record?.stage() !== "plain") return false;
    const admission = record.membersOnly ? "shut out" : upgradeAdmission(tcp);
    if (admission === "admitted") {
      plain.letGo(tcp);
      record.upgrading();
    } else {
      record.provisional(admission);
    }
    return true;
  }

  function upgradeAdmission(tcp: Socket): Admission | Provision {
    if (handshakes.spent(clientAddress(tcp))) return "before sign-in";
    const admission = realtime.admit(tcp);
    if (admission !== "admitted" || unsigned.admit(tcp) === "admitted") return admission;
    realtime.letGo(tcp);
    return "before sign-in";
  }

  // Why the connection is still provisional as it signs in, if it is: one that was so only for the
  // share of those not signed in is counted in now, within the realtime limits.
  function provisionAtSignIn(record: ConnectionRecord): Provision | undefined {
    const { tcp } = record;
    unsigned.letGo(tcp);
    const why = record.provision();
    if (why !== "before sign-in") return why;
    const admission = realtime.admit(tcp);
    if (admission !== "admitted") return admission;
    plain.letGo(tcp);
    return undefined;
  }

  // The device's handshake, its token already looked up, which costs least. A member coming back
  // to the visit the server keeps for it gets in whatever its address did or holds and whatever
  // the server holds, within its own budget of comebacks; its room does not lose it to the clients
  // beside it or to those that filled the server. `socket` is what the connection does once it is in.
  function signIn(tcp: Socket, device: HandshakeDevice, socket: SocketActions): SignIn {
    const record = records.get(tcp);
    if (record === undefined || (record.stage() !== "upgrading" && record.stage() !== "provisional")) return "closed";
    const { address } = record;
    const provision = provisionAtSignIn(record);
    let comingBack: boolean | undefined;
    const comesBack = () => (comingBack ??= "deviceId" in device && keepsVisit(device.deviceId) && comebacks.take(device.deviceId));
    if (provision === "shut out" || provision === "address full") {
      if (!comesBack()) {
        refusals.note(address, provision === "shut out" ? "connections refused past their answers of 429" : "realtime connections refused");
        return "closed";
      }
    } else if (!handshakes.take(address) && !comesBack()) {
      refusals.note(address, "handshakes refused");
      return "RATE_LIMITED";
    }
    if ("refusal" in device) return device.refusal;
    if (provision === "server full" && !comesBack()) {
      refusals.note(address, "realtime connections refused at capacity");
      return "RATE_LIMITED";
    }
    if (provision !== undefined && realtime.admit(tcp, { pastLimits: true }) === "admitted") plain.letGo(tcp);
    record.signIn({ deviceId: device.deviceId, pastLimits: provision !== undefined, comebackOnly: device.comebackOnly }, socket);
    devices.signedIn(device.deviceId, record);
    return "signed in";
  }

  // The record of a connection that signed in.
  function signedIn(tcp: Socket): ConnectionRecord {
    const record = records.get(tcp);
    if (record?.device() === undefined) throw new Error("A connection is looked up as signed in before it has signed in.");
    return record;
  }

  return {
    arrived,
    // A connection is not ended for a newcomer while the answer to one of its requests is being
    // worked out, once its body has come on time.
    requestStarted: plain.requestStarted,
    requestEnded: plain.requestEnded,
    upgradeAsked,
    signIn,
    signedIn,
    // The device's visit was entered or resumed on `connection`: its other connections are ended,
    // as the visit they served has moved on.
    holdsVisit: (connection: ConnectionRecord): void => {
      const device = connection.device();
      if (device !== undefined) devices.holdsVisit(device.deviceId, connection);
    },
    visitEnded: devices.visitEnded,
    // A client cut for what it sent would otherwise be back at once, and its every return costs
    // the server a handshake: its address is charged a minute's worth of handshakes. A first cut
    // takes what the address had left, so it waits for a handshake to be earned back (about a
    // fifth of a second at 600 a minute); a second within the minute leaves it a minute's worth in
    // debt, and its handshakes are refused for about a minute. A member coming back to its visit
    // is let in all the same.
    senderCut: (address: string): void => handshakes.takeIntoDebt(address, options.handshakesPerMinute),
  };
}

export type ConnectionAdmission = ReturnType<typeof createConnectionAdmission>;
