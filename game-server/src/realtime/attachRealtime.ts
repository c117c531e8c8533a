import type { IncomingMessage, Server as HttpServer } from "node:http";
import type { Duplex } from "node:stream";
import { Server, type Socket } from "socket.io";
import type { z } from "zod";
import {
  hostRequestSchema,
  joinRequestSchema,
  playerActionSchema,
  playerChatSchema,
  playerInputSchema,
  playerModeSchema,
  playerPositionSchema,
  profileUpdateSchema,
  resumeRequestSchema,
  roomFocusSchema,
  visitClearSchema,
  visitKickSchema,
  visitLeaveSchema,
} from "../../../pages/net";
import { clientAddress } from "../limits/clientAddress";
import type { DeviceRegistry } from "../devices/deviceRegistry";
import type { Faults } from "../faults";
import type { Trace } from "../trace";
import type { Log } from "../log";
import { createRateLimiter, type Clock, type RateLimiter } from "../limits/rateLimiter";
import type { RefusalLog } from "../limits/refusalLog";
import { ok, refuse, type AckResult, type EnterResult } from "../results";
import type { PlayerCommands } from "../rooms/playerCommands";
import type { RoomHub } from "../rooms/roomHub";
import type { Jobs } from "../limits/spreadWork";
import type { Visit } from "../rooms/visit";
import type { ConnectionAdmission } from "../admission/connectionAdmission";
import { burstSeconds } from "./arrivalBudgets";
import { createConnectionGuard } from "./connectionBudgets";
import { meteredWebSocketServer } from "./meteredWebSocketServer";
import { eventLimits } from "./eventLimits";
import { handshakeMiddleware } from "./handshakeMiddleware";
import { createSignInWatch } from "./beforeSignIn";
import { countMalformedUpgrades } from "./malformedUpgrades";
import { connectionIn, tcpOf } from "./cutConnection";

type RealtimeOptions = {
  devices: DeviceRegistry;
  hub: RoomHub;
  commands: PlayerCommands;
  faults: Faults;
  log: Log;
  trace: Trace;
  clock: Clock;
  refusals: RefusalLog;
  admission: ConnectionAdmission;
  messagesPerSecond: number;
  realtimeMessagesPerSecond: number;
  bytesPerSecond: number;
  refusalsPerSecond: number;
  writeStallMs: number;
  // How long a connection may take to sign in; the pages send their sign-in at once.
  signInTimeoutMs: number;
  spread: Jobs;
};

type Answer = AckResult | EnterResult;

// Payloads are small records (the largest, a chat event of two full lines, is under 500 bytes);
// anything larger is not a client of this server, and is cut before it is read. Every message a
// connection has waiting is handled at a turn of the loop of its own, one connection after another,
// so this bounds what a turn may take too.
const maxMessageBytes = 4 * 1024;

const path = "/socket.io";
const features = { workDrag: true };
const enterEvents = new Set(["room:host", "visit:join", "visit:resume"]);

export function attachRealtime(httpServer: HttpServer, options: RealtimeOptions) {
  const { devices, hub, commands, faults, log, trace, clock, refusals, admission } = options;
  const guard = createConnectionGuard({ ...options, largestMessage: maxMessageBytes, senderCut: admission.senderCut });
  const signIn = createSignInWatch({
    signInTimeoutMs: options.signInTimeoutMs,
    // Its address pays for it as for a client cut for what it sent: one cut for free would be back
    // at once, holding its place again, and its address's upgrades meanwhile are let in only
    // provisionally.
    cut(socket, why) {
      const address = clientAddress(socket);
      admission.senderCut(address);
      refusals.note(address, `connections cut ${why}`);
      if (!socket.destroyed) socket.resetAndDestroy();
    },
  });
  const io = new Server(httpServer, {
    path,
    // Upgrades for other paths are left to the listener below.
    destroyUpgrade: false,
    transports: ["websocket"],
    serveClient: false,
    maxHttpBufferSize: maxMessageBytes,
    wsEngine: meteredWebSocketServer((socket, client) => {
      guard.upgraded(socket, client);
      signIn.upgraded(socket);
    }),
    // Refused here, before the upgrade, an upgrade is answered in plain HTTP. An upgrade and the
    // handshake it opens cost near a millisecond, so thousands asked at once (a full server lets
    // each in until its sign-in shows who it is) are decided and made a share at a turn of the
    // loop: taken as they came, they held the rooms' ticks back for half a second.
    allowRequest: (request, callback) =>
      options.spread.add(() => callback(null, admission.upgradeAsked(request)), clientAddress(request.socket)),
  });
  // An upgrade for another path is closed at once. The WebSocket engine would only half-close it
  // after a second, and a client that never closed its own side would then hold it, and the
  // server's close, for good.
  httpServer.on("upgrade", (request: IncomingMessage, socket: Duplex) => {
    if (!(request.url ?? "").startsWith(`${path}/`)) socket.destroy();
  });
  // An upgrade that names a session goes on from the session it names, past the admission, its
  // counts and the spread work: the pages open each connection as a WebSocket, and never upgrade one.
  io.engine.use((request: IncomingMessage, _response: unknown, next: (error?: Error) => void) => {
    if (!new URLSearchParams((request.url ?? "").split("?")[1] ?? "").has("sid")) {
      next();
      return;
    }
    refusals.note(clientAddress(request.socket), "upgrades refused for naming a session");
    next(new Error("upgrades name no session"));
  });
  // Before the guard, which finds each connection's socket as it comes in.
  io.engine.on("connection", connectionIn);
  guard.start(io);
  countMalformedUpgrades(httpServer, io, path, refusals);
  io.use(handshakeMiddleware(devices, admission, refusals));

  io.on("connection", (socket) => {
    const tcp = tcpOf(socket.conn);
    signIn.signedIn(tcp);
    guard.signedIn(tcp);
    // The peer the rooms attach the device's visit to.
    const peer = admission.signedIn(tcp);
    const { address } = peer;
    const deviceId = String(socket.data.deviceId);
    const refusalBudget = createRateLimiter(burstSeconds * options.refusalsPerSecond, options.refusalsPerSecond, clock);
    const limiters = new Map<string, RateLimiter>();
    const limiterOf = (event: string) => {
      let limiter = limiters.get(event);
      if (limiter === undefined) {
        const limit = eventLimits[event] ?? { burst: 1, perSecond: 1 };
        limiter = createRateLimiter(limit.burst, limit.perSecond, clock);
        limiters.set(event, limiter);
      }
      return limiter;
    };

    function handle<S extends z.ZodType>(event: string, schema: S, run: (payload: z.infer<S>) => Answer): void {
      socket.on(event, (payload: unknown, acknowledge: unknown) => {
        trace("received", event);
        if (typeof acknowledge !== "function") return;
        const fault = faults.takeAck(event);
        if (fault?.answer === "silence") return;
        const answer = fault !== undefined ? refuse(fault.answer) : answerFor(event, schema, payload, run);
        if (!answer.ok && !refusalWithinBudget()) return;
        acknowledge(answer);
        if (!answer.ok || !enterEvents.has(event)) return;
        admission.holdsVisit(peer);
        // Only a client in a room can use the features, and it learns them after its answer.
        socket.emit("server:features", features);
      });
    }

    function answerFor<S extends z.ZodType>(event: string, schema: S, payload: unknown, run: (p: z.infer<S>) => Answer) {
      if (!limiterOf(event).take()) return refuse("RATE_LIMITED");
      const parsed = schema.safeParse(payload);
      if (!parsed.success) return refuse("INVALID_INPUT");
      try {
        return run(parsed.data);
      } catch (error) {
        log(`${event} from ${deviceId} failed: ${String(error)}`);
        return refuse("INTERNAL_ERROR");
      }
    }

    // An answer costs the server more than its event cost the client to send: past its budget of
    // refusals a client gets no more of them, and loses its connection.
    function refusalWithinBudget(): boolean {
      refusals.note(address, "events refused");
      if (refusalBudget.take()) return true;
      guard.cutSender(tcp, "past their budget of refusals");
      return false;
    }

    // Player events name their visit; only the connection holding it may act in it.
    function inVisit(visitId: string, run: (visit: Visit) => AckResult): AckResult {
      const visit = hub.visitOf(peer, visitId);
      return visit === undefined ? refuse("SESSION_ENDED") : run(visit);
    }

    const entering = (enter: () => EnterResult): EnterResult => {
      const refusal = peer.refusedEntry();
      return refusal === undefined ? enter() : refuse(refusal);
    };

    handle("room:host", hostRequestSchema, (request) =>
      entering(() => hub.host(deviceId, request.bounds, request.focused === true, peer)),
    );
    handle("visit:join", joinRequestSchema, (request) => entering(() => hub.join(deviceId, request.token, peer)));
    handle("visit:resume", resumeRequestSchema, (request) =>
      hub.resume(deviceId, request.visitId, request.resumeToken, peer),
    );
    handle("visit:leave", visitLeaveSchema, ({ visitId }) => {
      hub.leave(peer, visitId);
      return ok;
    });
    handle("player:input", playerInputSchema, (p) => inVisit(p.visitId, (v) => commands.input(v, p.seq, p.movement)));
    handle("player:action", playerActionSchema, (p) =>
      inVisit(p.visitId, (v) => commands.action(v, p.actionId, p.action)),
    );
    handle("player:mode", playerModeSchema, (p) => inVisit(p.visitId, (v) => commands.mode(v, p.seq, p.playing)));
    handle("player:position", playerPositionSchema, (p) =>
      inVisit(p.visitId, (v) => commands.position(v, p.seq, p.position)),
    );
    handle("player:chat", playerChatSchema, (p) =>
      inVisit(p.visitId, (v) => commands.chat(v, p.seq, p.current, p.previous)),
    );
    handle("player:profile", profileUpdateSchema, (p) => inVisit(p.visitId, (v) => commands.profile(v, p)));
    handle("room:focus", roomFocusSchema, (p) =>
      inVisit(p.visitId, (v) => commands.focus(v, p.commandId, p.focused)),
    );
    handle("visit:kick", visitKickSchema, (p) =>
      inVisit(p.visitId, (v) => commands.kick(v, p.commandId, p.targetPlayerId)),
    );
    handle("visit:clear", visitClearSchema, (p) => inVisit(p.visitId, (v) => commands.clear(v, p.commandId)));

    // An event the server does not know is answered too: its client would wait out its own
    // timeout for an answer that never comes.
    socket.onAny((event: unknown, ...args: unknown[]) => {
      const acknowledge = args.at(-1);
      if (typeof event === "string" && Object.hasOwn(eventLimits, event)) return;
      if (typeof acknowledge === "function" && refusalWithinBudget()) acknowledge(refuse("INVALID_INPUT"));
    });

    socket.on("disconnect", (reason) => {
      refusals.say(address, `connection of ${deviceId} closed: ${reason}`, "connections closed");
      hub.detach(peer);
    });
    refusals.say(address, `connection of ${deviceId} opened`, "connections opened");
  });

  function socketsOf(deviceId: string): Socket[] {
    return [...io.of("/").sockets.values()].filter((socket) => socket.data.deviceId === deviceId);
  }

  return {
    io,
    broadcast(channel: string, event: string, payload: unknown): void {
      io.to(channel).emit(event, payload);
    },
    // Skipped for a connection that has not taken the last one yet: a newer one follows, and a
    // peer that does not read would otherwise have them pile up in memory.
    broadcastLatest(channel: string, event: string, payload: unknown): void {
      io.to(channel).volatile.emit(event, payload);
    },
    // The transport dies under the connection, as a lost network would: the client reconnects.
    dropTransport(deviceId: string): number {
      const sockets = socketsOf(deviceId);
      for (const socket of sockets) socket.conn.close();
      return sockets.length;
    },
    connectionsOf: (deviceId: string): number => socketsOf(deviceId).length,
    // The server ends the connection itself: the client must not reconnect.
    disconnect(deviceId: string): number {
      const sockets = socketsOf(deviceId);
      for (const socket of sockets) socket.disconnect(true);
      return sockets.length;
    },
    async close(): Promise<void> {
      guard.stop();
      await io.close();
    },
  };
}

export type Realtime = ReturnType<typeof attachRealtime>;
