import { spawn, type ChildProcess } from "node:child_process";
import { resolve } from "node:path";
import { createInterface } from "node:readline";

type Device = { deviceId: string; accessToken: string };

export type GameServerProcess = {
  origin: string;
  // A request to one of the server's test hooks; fails unless the server accepted it.
  hook: (path: string, body: Record<string, unknown>) => Promise<void>;
  register: (nickname: string) => Promise<Device>;
  inviteToken: (accessToken: string) => Promise<string>;
  stop: () => Promise<void>;
};

const script = resolve(import.meta.dirname, "../../../scripts/game-server.sh");
const listening = /^\S+ game server listening on (\S+) with test hooks$/;

// The reference server runs in its own process, as the program meets it: the pages may not
// import the server's code, and its records must reach the client only through the wire. Any free
// loopback port serves unless a test needs the origin the program was built for. A benchmark may
// add to the server's environment and read every line of its standard output.
export type GameServerProcessOptions = {
  environment?: NodeJS.ProcessEnv;
  onLine?: (line: string) => void;
};

export async function startGameServerProcess(
  origin = "http://127.0.0.1:0",
  options: GameServerProcessOptions = {},
): Promise<GameServerProcess> {
  const child: ChildProcess = spawn(script, [], {
    env: {
      ...process.env,
      // Every test's rooms and connections come from the same address, and a room whose host's
      // connection closed lingers for its grace: the caps of a server open to many are too few.
      PEBBLEWICK_SERVER_ROOMS: "200",
      PEBBLEWICK_SERVER_ROOMS_PER_ADDRESS: "200",
      PEBBLEWICK_SERVER_REALTIME_CONNECTIONS: "1500",
      PEBBLEWICK_SERVER_CONNECTIONS_PER_ADDRESS: "1500",
      // Every test registers its own devices from the same address.
      PEBBLEWICK_SERVER_REST_PER_MINUTE: "100000",
      ...options.environment,
      PEBBLEWICK_SERVER_ORIGIN: origin,
      PEBBLEWICK_SERVER_TEST_HOOKS: "1",
      // Never the devices of the user's own server.
      PEBBLEWICK_SERVER_DEVICES_DATABASE: "",
    },
    stdio: ["ignore", "pipe", "inherit"],
  });
  const exited = new Promise<void>((done) => child.once("exit", () => done()));
  const listeningOrigin = await new Promise<string>((found, failed) => {
    const lines = createInterface({ input: child.stdout as NonNullable<typeof child.stdout> });
    lines.on("line", (line) => {
      options.onLine?.(line);
      const match = listening.exec(line);
      if (match?.[1] !== undefined) found(match[1]);
    });
    child.once("exit", (code) => failed(new Error(`The game server ended with ${String(code)} before listening.`)));
  });

  async function post(path: string, body: unknown, accessToken?: string): Promise<unknown> {
    const headers: Record<string, string> = { "Content-Type": "application/json" };
    if (accessToken !== undefined) headers["Authorization"] = `Bearer ${accessToken}`;
    const response = await fetch(`${listeningOrigin}${path}`, { method: "POST", headers, body: JSON.stringify(body) });
    if (!response.ok) throw new Error(`${path} answered ${response.status}.`);
    return response.json();
  }

  return {
    origin: listeningOrigin,
    hook: async (path, body) => {
      await post(`/test/${path}`, body);
    },
    register: async (nickname) => (await post("/v1/devices", { nickname })) as Device,
    inviteToken: async (accessToken) => {
      const { link } = (await post("/v1/rooms/me/invites", undefined, accessToken)) as { link: string };
      return link.slice(link.lastIndexOf("/") + 1);
    },
    stop: async () => {
      child.kill("SIGTERM");
      await exited;
    },
  };
}
