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
  inviteLifetimeMs: number;
  // How long a visit whose connection dropped waits for "visit:resume" before it ends.
  resumeGraceMs: number;
  // The database that keeps the registered devices between runs; empty keeps them in memory only.
  devicesDatabase: string;
  // Enables the /test/ requests: fault injection and bot guests.
  testHooks: boolean;
  restRequestsPerMinute: number;
  // Per client address: open realtime connections (a handshake under way counts) and
  // connection handshakes a minute. A room has at most six players, so these are only met by a
  // client that is not one of ours.
  connectionsPerAddress: number;
  handshakesPerMinute: number;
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
  inviteLifetimeMs: 24 * 60 * 60 * 1000,
  resumeGraceMs: 30_000,
  devicesDatabase: "",
  testHooks: false,
  restRequestsPerMinute: 120,
  connectionsPerAddress: 256,
  handshakesPerMinute: 600,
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
  config.connectionsPerAddress = positive("PEBBLEWICK_SERVER_CONNECTIONS_PER_ADDRESS", config.connectionsPerAddress);
  config.handshakesPerMinute = positive("PEBBLEWICK_SERVER_HANDSHAKES_PER_MINUTE", config.handshakesPerMinute);
  return config;
}
