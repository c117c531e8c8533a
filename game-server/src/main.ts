import { configFromEnvironment } from "./config";
import { startGameServer } from "./server";
import { standardOutput } from "./standardOutput";

// How long a stopping server waits for its last lines to go out.
const lastLinesMs = 1000;

// Started by scripts/game-server.sh; the settings come from the environment (see the README).
async function start() {
  return startGameServer(configFromEnvironment(process.env));
}

// A server that cannot start says why in one line, which scripts/run.sh shows.
const server = await start().catch((error: unknown) => {
  process.stderr.write(`game server did not start: ${error instanceof Error ? error.message : String(error)}\n`);
  process.exit(1);
});
for (const signal of ["SIGINT", "SIGTERM"] as const) {
  process.once(signal, () => {
    void server
      .close()
      .then(() => standardOutput().drained(lastLinesMs))
      .then(() => process.exit(0));
  });
}
