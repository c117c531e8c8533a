import { configFromEnvironment } from "./config";
import { startGameServer } from "./server";

// Started by scripts/game-server.sh; the settings come from the environment (see the README).
const server = await startGameServer(configFromEnvironment(process.env));
for (const signal of ["SIGINT", "SIGTERM"] as const) {
  process.once(signal, () => {
    void server.close().then(() => process.exit(0));
  });
}
