import { describe, expect, it } from "vitest";
import { configFromEnvironment, defaultConfig } from "../src/config";
import { testServer } from "./support/harness";

describe("the server's settings from the environment", () => {
  it.each([
    { label: "nothing set", environment: {}, expected: { host: "127.0.0.1", port: 8787, publicOrigin: "" } },
    {
      label: "an origin",
      environment: { PEBBLEWICK_SERVER_ORIGIN: "http://localhost:9000" },
      expected: { host: "localhost", port: 9000, publicOrigin: "http://localhost:9000" },
    },
    {
      label: "an https origin without a port",
      environment: { PEBBLEWICK_SERVER_ORIGIN: "https://game.example" },
      expected: { host: "game.example", port: 443, publicOrigin: "https://game.example" },
    },
    {
      label: "any free port",
      environment: { PEBBLEWICK_SERVER_ORIGIN: "http://127.0.0.1:0" },
      expected: { host: "127.0.0.1", port: 0, publicOrigin: "" },
    },
    {
      label: "an IPv6 loopback origin",
      environment: { PEBBLEWICK_SERVER_ORIGIN: "http://[::1]:8787" },
      expected: { host: "::1", port: 8787, publicOrigin: "http://[::1]:8787" },
    },
    {
      label: "a listening address of its own",
      environment: { PEBBLEWICK_SERVER_ORIGIN: "https://game.example", PEBBLEWICK_SERVER_LISTEN: "0.0.0.0" },
      expected: { host: "0.0.0.0", port: 443, publicOrigin: "https://game.example" },
    },
  ])("reads $label", ({ environment, expected }) => {
    expect(configFromEnvironment(environment)).toMatchObject(expected);
  });

  it("reads the allowed origins, the devices database, the test requests, the limits and the trace marks", () => {
    const config = configFromEnvironment({
      PEBBLEWICK_SERVER_ALLOWED_ORIGINS: "pebblewick-app://localhost, http://localhost:5173",
      PEBBLEWICK_SERVER_DEVICES_DATABASE: "/var/lib/pebblewick/devices.sqlite3",
      PEBBLEWICK_SERVER_TEST_HOOKS: "1",
      PEBBLEWICK_SERVER_REST_PER_MINUTE: "600",
      PEBBLEWICK_SERVER_REST_REFUSALS_PER_MINUTE: "30",
      PEBBLEWICK_SERVER_HTTP_CONNECTIONS_PER_ADDRESS: "16",
      PEBBLEWICK_SERVER_CONNECTIONS_PER_ADDRESS: "1000",
      PEBBLEWICK_SERVER_HANDSHAKES_PER_MINUTE: "2000",
      PEBBLEWICK_SERVER_REQUEST_TIMEOUT_SECONDS: "2.5",
      PEBBLEWICK_SERVER_MESSAGES_PER_SECOND: "200",
      PEBBLEWICK_SERVER_REFUSALS_PER_SECOND: "5",
      PEBBLEWICK_SERVER_REALTIME_MESSAGES_PER_SECOND: "5000",
      PEBBLEWICK_SERVER_WRITE_STALL_SECONDS: "20",
      PEBBLEWICK_SERVER_BYTES_PER_SECOND: "65536",
      PEBBLEWICK_SERVER_HTTP_CONNECTIONS: "300",
      PEBBLEWICK_SERVER_REALTIME_CONNECTIONS: "400",
      PEBBLEWICK_SERVER_ROOMS: "50",
      PEBBLEWICK_SERVER_ROOMS_PER_ADDRESS: "5",
      PEBBLEWICK_SERVER_REST_PER_SECOND: "200",
      PEBBLEWICK_SERVER_ADDRESSES_KEPT: "1000",
      PEBBLEWICK_SERVER_DEVICE_SESSIONS: "500",
      PEBBLEWICK_SERVER_REGISTRATIONS_PER_MINUTE: "30",
      PEBBLEWICK_SERVER_SIGN_IN_SECONDS: "1.5",
      PEBBLEWICK_SERVER_INVITES_KEPT: "700",
      PEBBLEWICK_TRACE: "1",
    });
    expect(config).toMatchObject({
      allowedOrigins: ["pebblewick-app://localhost", "http://localhost:5173"],
      devicesDatabase: "/var/lib/pebblewick/devices.sqlite3",
      testHooks: true,
      restRequestsPerMinute: 600,
      restRefusalsPerMinute: 30,
      httpConnectionsPerAddress: 16,
      connectionsPerAddress: 1000,
      handshakesPerMinute: 2000,
      requestTimeoutMs: 2500,
      messagesPerSecond: 200,
      refusalsPerSecond: 5,
      realtimeMessagesPerSecond: 5000,
      writeStallMs: 20_000,
      bytesPerSecond: 65_536,
      httpConnections: 300,
      realtimeConnections: 400,
      rooms: 50,
      roomsPerAddress: 5,
      restRequestsPerSecond: 200,
      addressesKept: 1000,
      deviceSessions: 500,
      registrationsPerMinute: 30,
      signInTimeoutMs: 1500,
      invitesKept: 700,
      trace: true,
    });
    expect(configFromEnvironment({})).toMatchObject({
      devicesDatabase: "",
      testHooks: defaultConfig.testHooks,
      restRefusalsPerMinute: 60,
      httpConnectionsPerAddress: 64,
      connectionsPerAddress: 60,
      handshakesPerMinute: 600,
      requestTimeoutMs: 8000,
      messagesPerSecond: 100,
      refusalsPerSecond: 10,
      writeStallMs: 5000,
      trace: false,
    });
  });

  // An operator who named the older devices file must learn that it is no longer where devices go.
  it.each(["/var/lib/pebblewick/devices.json", ""])("refuses the older devices file setting, even as %j", (value) => {
    expect(() => configFromEnvironment({ PEBBLEWICK_SERVER_DEVICES_FILE: value })).toThrow(
      "PEBBLEWICK_SERVER_DEVICES_FILE is no longer read: name the devices database in PEBBLEWICK_SERVER_DEVICES_DATABASE",
    );
  });

  it.each(
    [
      "PEBBLEWICK_SERVER_REST_PER_MINUTE",
      "PEBBLEWICK_SERVER_REST_REFUSALS_PER_MINUTE",
      "PEBBLEWICK_SERVER_HTTP_CONNECTIONS_PER_ADDRESS",
      "PEBBLEWICK_SERVER_CONNECTIONS_PER_ADDRESS",
      "PEBBLEWICK_SERVER_HANDSHAKES_PER_MINUTE",
      "PEBBLEWICK_SERVER_REQUEST_TIMEOUT_SECONDS",
      "PEBBLEWICK_SERVER_MESSAGES_PER_SECOND",
      "PEBBLEWICK_SERVER_REFUSALS_PER_SECOND",
      "PEBBLEWICK_SERVER_REALTIME_MESSAGES_PER_SECOND",
      "PEBBLEWICK_SERVER_WRITE_STALL_SECONDS",
      "PEBBLEWICK_SERVER_BYTES_PER_SECOND",
      "PEBBLEWICK_SERVER_HTTP_CONNECTIONS",
      "PEBBLEWICK_SERVER_REALTIME_CONNECTIONS",
      "PEBBLEWICK_SERVER_ROOMS",
      "PEBBLEWICK_SERVER_ROOMS_PER_ADDRESS",
      "PEBBLEWICK_SERVER_REST_PER_SECOND",
      "PEBBLEWICK_SERVER_ADDRESSES_KEPT",
      "PEBBLEWICK_SERVER_DEVICE_SESSIONS",
      "PEBBLEWICK_SERVER_REGISTRATIONS_PER_MINUTE",
      "PEBBLEWICK_SERVER_SIGN_IN_SECONDS",
      "PEBBLEWICK_SERVER_INVITES_KEPT",
    ].flatMap((name) => ["none", "0", "-5"].map((value) => ({ name, value }))),
  )("refuses $name of $value", ({ name, value }) => {
    expect(() => configFromEnvironment({ [name]: value })).toThrow(new RegExp(`${name} must be a positive`));
  });

  // Node's timers take whole milliseconds, and its check for overdue requests runs at half the
  // timeout: a fraction of a millisecond in either stopped the server at its start.
  it.each([
    { seconds: "16.1", milliseconds: 16_100 },
    { seconds: "8.05", milliseconds: 8050 },
    { seconds: "1.001", milliseconds: 1001 },
    { seconds: "0.0001", milliseconds: 1 },
  ])("reads a request timeout of $seconds s as $milliseconds ms, which a server starts with", async ({ seconds, milliseconds }) => {
    const config = configFromEnvironment({ PEBBLEWICK_SERVER_REQUEST_TIMEOUT_SECONDS: seconds, PEBBLEWICK_SERVER_WRITE_STALL_SECONDS: seconds });
    expect([config.requestTimeoutMs, config.writeStallMs]).toEqual([milliseconds, milliseconds]);

    const server = await testServer({ requestTimeoutMs: config.requestTimeoutMs, writeStallMs: config.writeStallMs });
    expect(server.origin).toMatch(/^http:/);
  });
});
