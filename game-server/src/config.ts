// Everything a running server needs to know that a test or an operator may want to change.
export type ServerConfig = {
  host: string;
  port: number;
  // The origin written into invite links; empty means the address the server listens on.
  publicOrigin: string;
  // Browser origins allowed to call the REST interface and to open the realtime connection.
  allowedOrigins: readonly string[];
  tickMs: number;
  accessTokenLifetimeMs: number;
  // Device sessions held at once from every device together, each an access token in memory for
  // its lifetime (about 400 bytes), and devices registered a minute from every address together
  // (with a minute's worth at once), each a session and a row in the database for good. Past
  // either a request is answered 503 with Retry-After; at the first a device already holding a
  // session opens one in place of its oldest, and one with a visit in a room opens one past it.
  deviceSessions: number;
  registrationsPerMinute: number;
  inviteLifetimeMs: number;
  // Invites kept at once from every device together (about 200 bytes each, for their lifetime);
  // past it a device makes one only in place of its own, or when it has a visit in a room, and
  // others are answered 503 with Retry-After.
  invitesKept: number;
  // How long a visit whose connection dropped waits for "visit:resume" before it ends.
  resumeGraceMs: number;
  // The database that keeps the registered devices between runs; empty keeps them in memory only.
  devicesDatabase: string;
  // Enables the /test/ requests: fault injection and bot guests.
  testHooks: boolean;
  restRequestsPerMinute: number;
  // REST requests from every address together, a second (with a second's burst); past it a request
  // is answered 503 with Retry-After.
  restRequestsPerSecond: number;
  // Answers of 429 an address gets a minute; past them a request closes its connection unanswered.
  restRefusalsPerMinute: number;
  // Per client address: open HTTP connections not (yet) realtime ones, open realtime connections
  // (a handshake under way counts) and connection handshakes a minute. A room has at most six
  // players, so these are only met by a client that is not one of ours.
  httpConnectionsPerAddress: number;
  connectionsPerAddress: number;
  handshakesPerMinute: number;
  // Addresses each budget per address (REST requests, answers of 429, handshakes) keeps at once.
  // Past it a new address takes the place of one whose budget is nearest to full: forgetting it
  // gives the least away.
  addressesKept: number;
  // From every address together: open plain HTTP connections (a request half sent included), open
  // realtime connections and open rooms. Past the first a connection takes the place of the oldest
  // one whose answer is not being worked out, or is answered 503 at once when there is none; past
  // the second it is refused with "RATE_LIMITED" (but for a member coming back to its room, within
  // its device's two connections and its comebacks a minute), past the third a room that is not
  // open yet is refused with "RATE_LIMITED"; the rooms open keep ticking.
  // One core ticks 40 rooms of six players sending all the program may send at about three
  // quarters of its time, every room at 20 ticks a second (the load benchmark), so every room
  // keeps its pace with room to spare for what else comes. The realtime connections are a full
  // server's players and a quarter more on their way in; an address may hold a fifth of them,
  // ten rooms' worth.
  httpConnections: number;
  realtimeConnections: number;
  rooms: number;
  // Rooms opened from one address at once: past it that address opens no other, so that one
  // address cannot take the server's rooms from everyone else. A fifth of the rooms, as an
  // address may hold a fifth of the realtime connections: eight hosts behind one NAT at once.
  roomsPerAddress: number;
  // A request whose headers and body have not all come by then is cut, as is an upgrade let in
  // until its handshake that has not come to it; the program itself gives up on a request after 8 s.
  requestTimeoutMs: number;
  // Per realtime connection: messages of any kind and refused events a second, each with a burst
  // of three seconds' worth; past either the connection is cut. The program sends at most one
  // message of each continuous kind per 50 ms tick and holds back a second after "RATE_LIMITED".
  messagesPerSecond: number;
  refusalsPerSecond: number;
  // Messages of every kind from all realtime connections together, a second: past it, a
  // connection that has read more than its even share stops being read (TCP holds it back) until
  // its share refills. Nobody is cut for it. The connections' own budgets together at the cap are
  // far more than one core reads and answers.
  realtimeMessagesPerSecond: number;
  // Per realtime connection: bytes a second, counted as they are read, with the same burst. The
  // program sends at most a few hundred bytes a tick.
  bytesPerSecond: number;
  // A realtime connection that has not taken what it was sent for this long is cut; the program
  // gives up on an answer after 5 s.
  writeStallMs: number;
  // A realtime connection that has not signed in by then is cut; the pages sign in at once. Until
  // then it may send its sign-in alone: anything else cuts it.
  signInTimeoutMs: number;
  // How long a stopping server waits for its clients to finish closing before it ends their
  // connections itself.
  closeGraceMs: number;
  // How often the refusals are summed up in the log: a line for each of the busiest addresses, one
  // for the rest.
  refusalLogMs: number;
  // Marks the road of each input to its snapshot for the benchmarks (PEBBLEWICK_TRACE=1).
  trace: boolean;
};

// The pages are served by the desktop host from its own scheme; see the host's page origin.
export const pageOrigin = "pebblewick-app://localhost";

export const defaultConfig: ServerConfig = {
  host: "127.0.0.1",
  port: 8787,
  publicOrigin: "",
  allowedOrigins: [pageOrigin],
  tickMs: 50,
  accessTokenLifetimeMs: 60 * 60 * 1000,
  deviceSessions: 100_000,
  registrationsPerMinute: 6000,
  inviteLifetimeMs: 24 * 60 * 60 * 1000,
  invitesKept: 100_000,
  resumeGraceMs: 30_000,
  devicesDatabase: "",
  testHooks: false,
  restRequestsPerMinute: 120,
  restRequestsPerSecond: 1000,
  restRefusalsPerMinute: 60,
  httpConnectionsPerAddress: 64,
  connectionsPerAddress: 60,
  handshakesPerMinute: 600,
  addressesKept: 50_000,
  httpConnections: 2000,
  realtimeConnections: 300,
  rooms: 40,
  roomsPerAddress: 8,
  requestTimeoutMs: 8000,
  messagesPerSecond: 100,
  refusalsPerSecond: 10,
  realtimeMessagesPerSecond: 10_000,
  bytesPerSecond: 32 * 1024,
  writeStallMs: 5000,
  signInTimeoutMs: 5000,
  closeGraceMs: 3000,
  refusalLogMs: 10_000,
  trace: false,
};

export function configFromEnvironment(environment: NodeJS.ProcessEnv): ServerConfig {
  const config = { ...defaultConfig };
  const text = (name: string) => {
    const value = environment[name];
    return value === undefined || value === "" ? undefined : value;
  };
  const origin = text("PEBBLEWICK_SERVER_ORIGIN");
  if (origin !== undefined) {
    const url = new URL(origin);
    config.host = url.hostname.replace(/^\[|\]$/g, "");
    config.port = url.port === "" ? (url.protocol === "https:" ? 443 : 80) : Number(url.port);
    // Port 0 asks for any free port; the origin is then known only once the server listens.
    config.publicOrigin = config.port === 0 ? "" : url.origin;
  }
  const listen = text("PEBBLEWICK_SERVER_LISTEN");
  if (listen !== undefined) config.host = listen;
  const origins = text("PEBBLEWICK_SERVER_ALLOWED_ORIGINS");
  if (origins !== undefined) config.allowedOrigins = origins.split(",").map((entry) => entry.trim());
  // The older setting named a devices.json, which a database in its folder now imports; a server
  // that passed over it would start without those devices, unnoticed.
  if (environment["PEBBLEWICK_SERVER_DEVICES_FILE"] !== undefined) {
    throw new Error("PEBBLEWICK_SERVER_DEVICES_FILE is no longer read: name the devices database in PEBBLEWICK_SERVER_DEVICES_DATABASE; a devices.json in its folder is imported at its first start.");
  }
  config.devicesDatabase = text("PEBBLEWICK_SERVER_DEVICES_DATABASE") ?? "";
  config.testHooks = text("PEBBLEWICK_SERVER_TEST_HOOKS") === "1";
  config.trace = text("PEBBLEWICK_TRACE") === "1";
  const positive = (name: string, fallback: number) => {
    const value = text(name);
    if (value === undefined) return fallback;
    const number = Number(value);
    if (!Number.isFinite(number) || number <= 0) throw new Error(`${name} must be a positive number.`);
    return number;
  };
  config.restRequestsPerMinute = positive("PEBBLEWICK_SERVER_REST_PER_MINUTE", config.restRequestsPerMinute);
  config.restRequestsPerSecond = positive("PEBBLEWICK_SERVER_REST_PER_SECOND", config.restRequestsPerSecond);
  config.connectionsPerAddress = positive("PEBBLEWICK_SERVER_CONNECTIONS_PER_ADDRESS", config.connectionsPerAddress);
  config.handshakesPerMinute = positive("PEBBLEWICK_SERVER_HANDSHAKES_PER_MINUTE", config.handshakesPerMinute);
  config.deviceSessions = positive("PEBBLEWICK_SERVER_DEVICE_SESSIONS", config.deviceSessions);
  config.registrationsPerMinute = positive("PEBBLEWICK_SERVER_REGISTRATIONS_PER_MINUTE", config.registrationsPerMinute);
  config.invitesKept = positive("PEBBLEWICK_SERVER_INVITES_KEPT", config.invitesKept);
  config.addressesKept = positive("PEBBLEWICK_SERVER_ADDRESSES_KEPT", config.addressesKept);
  config.restRefusalsPerMinute = positive("PEBBLEWICK_SERVER_REST_REFUSALS_PER_MINUTE", config.restRefusalsPerMinute);
  config.httpConnectionsPerAddress = positive("PEBBLEWICK_SERVER_HTTP_CONNECTIONS_PER_ADDRESS", config.httpConnectionsPerAddress);
  config.messagesPerSecond = positive("PEBBLEWICK_SERVER_MESSAGES_PER_SECOND", config.messagesPerSecond);
  config.refusalsPerSecond = positive("PEBBLEWICK_SERVER_REFUSALS_PER_SECOND", config.refusalsPerSecond);
  config.realtimeMessagesPerSecond = positive("PEBBLEWICK_SERVER_REALTIME_MESSAGES_PER_SECOND", config.realtimeMessagesPerSecond);
  config.bytesPerSecond = positive("PEBBLEWICK_SERVER_BYTES_PER_SECOND", config.bytesPerSecond);
  config.httpConnections = positive("PEBBLEWICK_SERVER_HTTP_CONNECTIONS", config.httpConnections);
  config.realtimeConnections = positive("PEBBLEWICK_SERVER_REALTIME_CONNECTIONS", config.realtimeConnections);
  config.rooms = positive("PEBBLEWICK_SERVER_ROOMS", config.rooms);
  config.roomsPerAddress = positive("PEBBLEWICK_SERVER_ROOMS_PER_ADDRESS", config.roomsPerAddress);
  // Node's timers take whole milliseconds; a fraction of one stops the server at its start.
  const milliseconds = (name: string, fallback: number) => Math.max(1, Math.round(positive(name, fallback / 1000) * 1000));
  config.requestTimeoutMs = milliseconds("PEBBLEWICK_SERVER_REQUEST_TIMEOUT_SECONDS", config.requestTimeoutMs);
  config.writeStallMs = milliseconds("PEBBLEWICK_SERVER_WRITE_STALL_SECONDS", config.writeStallMs);
  config.signInTimeoutMs = milliseconds("PEBBLEWICK_SERVER_SIGN_IN_SECONDS", config.signInTimeoutMs);
  return config;
}
