import type { Socket as TcpSocket } from "node:net";
import type { Socket } from "socket.io";
import { clientAddress } from "../limits/clientAddress";
import type { DeviceRegistry } from "../devices/deviceRegistry";
import type { RefusalLog } from "../limits/refusalLog";
import type { RoomHub } from "../rooms/roomHub";
import type { createConnectionLimits } from "./connectionLimits";
import { authenticateHandshake } from "./authenticateHandshake";

type Middleware = (socket: Socket, next: (error?: Error) => void) => void;

type Checks = {
  limits: ReturnType<typeof createConnectionLimits>;
  devices: DeviceRegistry;
  hub: RoomHub;
  refusals: RefusalLog;
  // Connections admitted past the server's capacity of realtime connections.
  pastCapacity: WeakSet<TcpSocket>;
  admitted: (tcp: TcpSocket) => void;
};

// The checks of a connection's handshake, in order. The library would keep a refused connection
// open for 45 s in case the client tries another namespace, which ours never does: it closes once
// the refusal, which the pages show, has gone out.
export function handshakeMiddleware({ limits, devices, hub, refusals, pastCapacity, admitted }: Checks): Middleware[] {
  const withinHandshakeBudget: Middleware = (socket, next) => {
    const address = clientAddress(socket.conn.request.socket);
    if (limits.admitHandshake(address)) {
      next();
      return;
    }
    refusals.note(address, "handshakes refused");
    next(new Error("RATE_LIMITED"));
  };

  // A member coming back to a room it is still in gets in whatever the server holds: its room
  // would otherwise lose it to the clients that filled the server.
  const withinCapacity: Middleware = (socket, next) => {
    const request = socket.conn.request;
    if (!pastCapacity.has(request.socket)) {
      next();
      return;
    }
    pastCapacity.delete(request.socket);
    const returning = hub.visitOfDevice(String(socket.data.deviceId)) !== undefined;
    if (returning && limits.admitReturning(request) === "admitted") {
      admitted(request.socket);
      next();
      return;
    }
    refusals.note(clientAddress(request.socket), "realtime connections refused at capacity");
    next(new Error("RATE_LIMITED"));
  };

  return [withinHandshakeBudget, authenticateHandshake(devices), withinCapacity].map(
    (check): Middleware =>
      (socket, next) =>
        check(socket, (error) => {
          next(error);
          // The library sends the refusal a step later.
          if (error !== undefined) setImmediate(() => socket.conn.close());
        }),
  );
}
