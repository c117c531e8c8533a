import { configFromEnvironment } from "./config";
import { startGameServer } from "./server";

// The log's reader (a terminal, a pipe) may go before the server does; the rooms go on without
// their log rather than end with the failed write.
process.stdout.on("error", (error: NodeJS.ErrnoException) => {
  if (error.code !== "EPIPE" && error.code !== "ERR_STREAM_DESTROYED") throw error;
});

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
    void server.close().then(() => process.exit(0));
  });
}
