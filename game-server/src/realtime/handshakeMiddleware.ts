import type { Socket as TcpSocket } from "node:net";
import type { Socket } from "socket.io";
import { clientAddress } from "../limits/clientAddress";
import type { DeviceRegistry } from "../devices/deviceRegistry";
import type { RefusalLog } from "../limits/refusalLog";
import type { RoomHub } from "../rooms/roomHub";
import type { createConnectionLimits } from "./connectionLimits";
import { authenticateHandshake } from "./authenticateHandshake";
import { createDevicePasses } from "./devicePasses";
import type { createProvisionalConnections } from "./provisionalConnections";

type Middleware = (socket: Socket, next: (error?: Error) => void) => void;

type Checks = {
  limits: ReturnType<typeof createConnectionLimits>;
  devices: DeviceRegistry;
  hub: RoomHub;
  refusals: RefusalLog;
  provisional: ReturnType<typeof createProvisionalConnections>;
  admitted: (tcp: TcpSocket) => void;
};

// Either let in, refused with a code the pages show, or closed with no answer, as an upgrade
// refused before the handshake would be.
type Verdict = "in" | "in past the limits" | "closed" | "RATE_LIMITED" | "UNAUTHORIZED" | "INCOMPATIBLE_VERSION";

// The checks of a connection's handshake. The device is looked up first, as it costs least: a
// member coming back to the visit the server keeps for it gets in with one connection whatever
// its address did or holds and whatever the server holds, and its room does not lose it to the
// clients beside it or to those that filled the server. The library would keep a refused
// connection open for 45 s in case the client tries another namespace, which ours never does: it
// closes once the refusal, which the pages show, has gone out.
export function handshakeMiddleware({ limits, devices, hub, refusals, provisional, admitted }: Checks): Middleware {
  const passes = createDevicePasses(limits.admitComeback);

  function verdictOf(socket: Socket, tcp: TcpSocket, address: string): Verdict {
    const device = authenticateHandshake(devices, socket.handshake.auth);
    if ("deviceId" in device) socket.data.deviceId = device.deviceId;
    const returning = "deviceId" in device && hub.visitOfDevice(device.deviceId) !== undefined;
    let passed: boolean | undefined;
    const pass = () => (passed ??= returning && passes.take(device.deviceId, tcp));
    const provision = provisional.take(tcp);
    if (provision === "shut out" || provision === "address full") {
      if (pass()) return "in past the limits";
      refusals.note(address, provision === "shut out" ? "connections refused past their answers of 429" : "realtime connections refused");
      return "closed";
    }
    if (!limits.admitHandshake(address) && !pass()) {
      refusals.note(address, "handshakes refused");
      return "RATE_LIMITED";
    }
    if ("refusal" in device) return device.refusal;
    if (provision === undefined) return "in";
    if (pass()) return "in past the limits";
    refusals.note(address, "realtime connections refused at capacity");
    return "RATE_LIMITED";
  }

  return (socket, next) => {
    const request = socket.conn.request;
    const verdict = verdictOf(socket, request.socket, clientAddress(request.socket));
    if (verdict === "in past the limits" && limits.admitPastLimits(request) === "admitted") admitted(request.socket);
    if (verdict === "in" || verdict === "in past the limits") {
      next();
      return;
    }
    if (verdict === "closed") {
      // Told once the connection is gone, so that the library sends nothing on it.
      request.socket.once("close", () => next(new Error("RATE_LIMITED")));
      request.socket.destroy();
      return;
    }
    next(new Error(verdict));
    // The library sends the refusal a step later.
    setImmediate(() => socket.conn.close());
  };
}
