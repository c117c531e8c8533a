import { io, type Socket } from "socket.io-client";
import type { ConnectionAuth } from "./realtimeRecords";

// Yields the access token to offer now; asked before every connection attempt.
export type AccessTokenSource = () => Promise<string>;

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
// attempt, the first and every reconnection, asks for its token anew: a visit outlives the
// session it began with, and a reconnection an hour later must not offer a token that expired.
export function openRoomSocket(origin: string, accessToken: AccessTokenSource): Socket {
  const socket: Socket = io(origin, {
    path: "/socket.io",
    transports: ["websocket"],
    autoConnect: false,
    timeout: 5000,
    auth: (send) => offerToken(socket, accessToken, send),
    ...reconnection,
  });
  return socket;
}

function offerToken(socket: Socket, accessToken: AccessTokenSource, send: (auth: ConnectionAuth) => void): void {
  // A token that comes after its attempt's transport closed belongs to no attempt: the next
  // attempt asks for its own.
  const transport = socket.io.engine;
  const current = () => socket.active && socket.io.engine === transport;
  accessToken().then(
    (token) => {
      if (current()) send({ version: 2, token, health: true, idleSnapshots: true });
    },
    (failure: unknown) => {
      if (current()) refuseAttempt(socket, failure);
    },
  );
}

// Ends the attempt as the server's refusal of a token would: the socket stops trying, rather
// than open its transport again only to fail the same way without end, and its owner hears it.
function refuseAttempt(socket: Socket, failure: unknown): void {
  socket.disconnect();
  const error = failure instanceof Error ? failure : new Error(String(failure));
  for (const listener of socket.listeners("connect_error")) listener(error);
}
