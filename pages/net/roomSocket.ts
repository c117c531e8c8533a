import { io, type Socket } from "socket.io-client";
import type { ConnectionAuth } from "./realtimeRecords";

// Three attempts 500, 1000 and 2000 ms apart, each varied by half and capped at 1500 ms: a
// short network loss is bridged, while a server that is gone is reported within seconds.
const reconnection = {
  reconnection: true,
  reconnectionAttempts: 3,
  reconnectionDelay: 500,
  reconnectionDelayMax: 1500,
  randomizationFactor: 0.5,
};

// The connection opens only on `connect`, so the owner can attach its handlers first.
export function openRoomSocket(origin: string, accessToken: string): Socket {
  const auth: ConnectionAuth = { version: 2, token: accessToken, health: true, idleSnapshots: true };
  return io(origin, {
    path: "/socket.io",
    transports: ["websocket"],
    autoConnect: false,
    timeout: 5000,
    auth,
    ...reconnection,
  });
}
