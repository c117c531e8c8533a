import { io, type Socket } from "socket.io-client";
import type { ConnectionAuth } from "./realtimeRecords";

// Yields the access token to offer now, from memory: asked after each attempt's transport opened,
// where a request of its own would spend the time the server gives a connection to sign in.
export type AccessTokenSource = () => string;

// Three attempts 500, 1000 and 2000 ms apart, each varied by half and capped at 1500 ms: a
// short network loss is bridged, while a server that is gone is reported within seconds.
const reconnection = {
  reconnection: true,
  reconnectionAttempts: 3,
  reconnectionDelay: 500,
  reconnectionDelayMax: 1500,
  randomizationFactor: 0.5,
};

// The connection opens only on `connect`, so the owner can attach its handlers first. Each
// attempt, the first and every reconnection, asks for its token anew: the owner may have renewed
// its session since, while a reconnection an hour into a visit comes back with the token it holds,
// which the server lets back into the visit it keeps even after it expired.
export function openRoomSocket(origin: string, accessToken: AccessTokenSource): Socket {
  const auth = (): ConnectionAuth => ({ version: 2, token: accessToken(), health: true, idleSnapshots: true });
  return io(origin, {
    path: "/socket.io",
    transports: ["websocket"],
    autoConnect: false,
    timeout: 5000,
    auth: (send) => send(auth()),
    ...reconnection,
  });
}
