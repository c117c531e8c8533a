import type { AddressInfo } from "node:net";
import { startBot, type Bot } from "./bots/bot";
import type { ServerErrorCode } from "../../pages/net";
import { defaultConfig, type ServerConfig } from "./config";
import { createDeviceRegistry } from "./devices/deviceRegistry";
import { openDeviceStore } from "./devices/deviceStore";
import { createFaults } from "./faults";
import { createHttpServer } from "./httpServer";
import { createConnectionAdmission, type ConnectionAdmission } from "./admission/connectionAdmission";
import { noTrace, steadyTrace } from "./trace";
import { consoleLog, type Log } from "./log";
import type { Clock } from "./limits/rateLimiter";
import { createRefusalLog } from "./limits/refusalLog";
import { createSpreadWork, type SpreadWork } from "./limits/spreadWork";
import { attachRealtime, type Realtime } from "./realtime/attachRealtime";
import { deviceRoutes } from "./rest/deviceRoutes";
import { createRestHandler } from "./rest/restHandler";
import { testRoutes } from "./rest/testRoutes";
import { createOwnRooms } from "./rooms/ownRooms";
import { createPlayerCommands } from "./rooms/playerCommands";
import { createRoomHub, type RoomHub } from "./rooms/roomHub";
import { startTicker } from "./ticker";

// `spread` does the work that may come by the thousand at once a share at each turn of the loop; a
// test may hold it instead.
export type GameServerOptions = Partial<ServerConfig> & { log?: Log; clock?: Clock; spread?: SpreadWork };

export async function startGameServer(options: GameServerOptions = {}) {
  const config: ServerConfig = { ...defaultConfig, ...options };
  const log = options.log ?? consoleLog;
  const trace = config.trace ? steadyTrace : noTrace;
  // A test may move the server's clock ahead through its hooks, as hours of a room's life would.
  const ownClock = options.clock ?? Date.now;
  let aheadMs = 0;
  const clock = config.testHooks ? () => ownClock() + aheadMs : ownClock;
  // Parts built on each other tell each other through this: the registry asks the rooms, built on
  // it, whether a device keeps a visit; the rooms broadcast through the realtime layer, built on
  // the rooms, and tell the admission when a visit ends.
  const outlet: { hub?: RoomHub; realtime?: Realtime; admission?: ConnectionAdmission } = {};
  const keepsVisit = (deviceId: string) => outlet.hub?.visitOfDevice(deviceId) !== undefined;
  const devices = createDeviceRegistry(clock, config.accessTokenLifetimeMs, openDeviceStore(config.devicesDatabase, log), config, keepsVisit);
  const ownRooms = createOwnRooms(clock, config.inviteLifetimeMs, config.invitesKept);
  const faults = createFaults();
  const broadcast = (channel: string, event: string, payload: unknown) =>
    outlet.realtime?.broadcast(channel, event, payload);
  const broadcastLatest = (channel: string, event: string, payload: unknown) =>
    outlet.realtime?.broadcastLatest(channel, event, payload);
  const hub = createRoomHub({
    devices,
    ownRooms,
    broadcast,
    broadcastLatest,
    log,
    tickMs: config.tickMs,
    resumeGraceMs: config.resumeGraceMs,
    rooms: config.rooms,
    roomsPerAddress: config.roomsPerAddress,
    // What the device was let in with for its visit goes with it: its lapsed tokens, and the
    // connections let in past the limits.
    visitEnded(deviceId) {
      devices.visitEnded(deviceId);
      outlet.admission?.visitEnded(deviceId);
    },
  });
  outlet.hub = hub;
  const commands = createPlayerCommands(hub, broadcast, devices.rename);
  const bots: Bot[] = [];

  const refusals = createRefusalLog(log, config.refusalLogMs);
  // Work that may come by the thousand at once (upgrades, the ends of connections, overdue
  // requests), done a share at each turn of the loop.
  const spread = options.spread ?? createSpreadWork();
  const admission = createConnectionAdmission({
    ...config,
    clock,
    refusals,
    ends: spread,
    // The REST handler, made below on this server, tells which addresses it has shut out.
    shutOut: (address) => rest.shutOut(address),
    // The rooms attach each visit to the record of its connection.
    visitOfDevice: (deviceId) => hub.visitOfDevice(deviceId),
  });
  outlet.admission = admission;
  const http = createHttpServer({
    requestTimeoutMs: config.requestTimeoutMs,
    writeStallMs: config.writeStallMs,
    clock,
    refusals,
    admission,
    spread,
  });
  const httpServer = http.server;
  let origin = config.publicOrigin;
  const routes = deviceRoutes(devices, ownRooms, () => origin, keepsVisit);
  const rest = createRestHandler({
    routes,
    devices,
    faults,
    log,
    clock,
    allowedOrigins: config.allowedOrigins,
    requestsPerMinute: config.restRequestsPerMinute,
    requestsPerSecond: config.restRequestsPerSecond,
    refusalsPerMinute: config.restRefusalsPerMinute,
    addressesKept: config.addressesKept,
    refusals,
  });
  const live = attachRealtime(httpServer, {
    devices,
    hub,
    commands,
    faults,
    log,
    trace,
    clock,
    refusals,
    admission,
    messagesPerSecond: config.messagesPerSecond,
    realtimeMessagesPerSecond: config.realtimeMessagesPerSecond,
    bytesPerSecond: config.bytesPerSecond,
    refusalsPerSecond: config.refusalsPerSecond,
    writeStallMs: config.writeStallMs,
    signInTimeoutMs: config.signInTimeoutMs,
    spread,
  });
  outlet.realtime = live;
  // The realtime connection comes only as an upgrade, so every plain request is the REST
  // handler's, one under /socket.io/ too: the realtime layer would answer those without end,
  // past every budget of the client's address.
  httpServer.removeAllListeners("request");
  httpServer.on("request", http.serving(rest.handle));
  http.checkUpgradeHeads();

  const controls = {
    faults,
    moveClockAhead(milliseconds: number): void {
      aheadMs += milliseconds;
    },
    dropTransport: (deviceId: string) => live.dropTransport(deviceId),
    disconnect: (deviceId: string) => live.disconnect(deviceId),
    // Seen, not changed.
    connectionsOf: (deviceId: string) => live.connectionsOf(deviceId),
    kick(deviceId: string, code: ServerErrorCode): boolean {
      const visit = hub.visitOfDevice(deviceId);
      if (visit !== undefined) hub.endVisit(visit, code, true);
      return visit !== undefined;
    },
    closeRoom(ownerDeviceId: string, code: ServerErrorCode): boolean {
      const session = hub.sessionOfOwner(ownerDeviceId);
      if (session !== undefined) hub.closeSession(session, code);
      return session !== undefined;
    },
    async addBots(inviteToken: string, count: number): Promise<string[]> {
      const added: string[] = [];
      for (let index = 0; index < count; index += 1) {
        const bot = await startBot({ origin, nickname: `봇 ${bots.length + 1}` });
        bots.push(bot);
        await bot.join(inviteToken);
        bot.play();
        added.push(bot.deviceId);
      }
      return added;
    },
  };
  if (config.testHooks) routes.push(...testRoutes(controls));

  await new Promise<void>((resolve, reject) => {
    httpServer.once("error", reject);
    httpServer.listen(config.port, config.host, resolve);
  }).catch(async (error: unknown) => {
    // A server that never listened must not outlive its start: the realtime layer's sweep would
    // keep the process running, and the database stays locked while it is open.
    await live.close();
    devices.close();
    throw error;
  });
  const address = httpServer.address() as AddressInfo;
  const host = address.family === "IPv6" ? `[${address.address}]` : address.address;
  if (origin === "") origin = `http://${host}:${address.port}`;
  const stopTicker = startTicker(config.tickMs, () => {
    hub.tick();
    trace("snapshots sent");
  });
  log(`game server listening on ${origin}${config.testHooks ? " with test hooks" : ""}`);

  return {
    origin,
    controls,
    async close(): Promise<void> {
      stopTicker();
      rest.stop();
      for (const bot of bots) bot.stop();
      // A polite close waits for each client to finish closing its side, which a client may never do.
      const closed = live.close();
      let grace: NodeJS.Timeout | undefined;
      await Promise.race([closed, new Promise((resolve) => (grace = setTimeout(resolve, config.closeGraceMs)))]);
      clearTimeout(grace);
      http.endConnections();
      await closed;
      // After the connections, whose ends start the resume waits that this clears.
      hub.dispose();
      refusals.flush();
      devices.close();
    },
  };
}

export type GameServer = Awaited<ReturnType<typeof startGameServer>>;
