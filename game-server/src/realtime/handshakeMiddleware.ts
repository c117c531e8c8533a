import type { Socket } from "socket.io";
import type { ConnectionAdmission } from "../admission/connectionAdmission";
import type { DeviceRegistry } from "../devices/deviceRegistry";
import { clientAddress } from "../limits/clientAddress";
import type { RefusalLog } from "../limits/refusalLog";
import { authenticateHandshake } from "./authenticateHandshake";
import { cutConnection, tcpOf } from "./cutConnection";

type Middleware = (socket: Socket, next: (error?: Error) => void) => void;

// The handshake of each realtime connection, as the admission decides it. The library would keep
// a refused connection open for 45 s in case the client tries another namespace, which ours never
// does: it closes once the refusal, which the pages show, has gone out.
export function handshakeMiddleware(devices: DeviceRegistry, admission: ConnectionAdmission, refusals: RefusalLog): Middleware {
  return (socket, next) => {
    const tcp = tcpOf(socket.conn);
    const device = authenticateHandshake(devices, socket.handshake.auth);
    if ("deviceId" in device) socket.data.deviceId = device.deviceId;
    const end = (why: string) => {
      refusals.note(clientAddress(tcp), `connections ended ${why}`);
      cutConnection(socket.conn);
    };
    // After the answer being written now, if any: the client learns why its connection ends.
    const close = (why: string) => {
      refusals.note(clientAddress(tcp), `connections closed ${why}`);
      setImmediate(() => socket.disconnect(true));
    };
    const signIn = admission.signIn(tcp, device, {
      end,
      close,
      emit: (event, payload) => socket.emit(event, payload),
      enterChannel: (channel) => void socket.join(channel),
      exitChannel: (channel) => void socket.leave(channel),
    });
    if (signIn === "signed in") {
      next();
      return;
    }
    if (signIn === "closed") {
      // Told once the connection is gone, so that the library sends nothing on it.
      tcp.once("close", () => next(new Error("RATE_LIMITED")));
      tcp.destroy();
      return;
    }
    next(new Error(signIn));
    // The library sends the refusal a step later.
    setImmediate(() => socket.conn.close());
  };
}
