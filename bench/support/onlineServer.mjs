import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { importTypeScript } from "./typescript.mjs";

const { startGameServerProcess } = await importTypeScript("pages/net/testing/gameServerProcess.ts");
const { serverOrigin } = await importTypeScript("pages/server-origin.ts");
const { TestKeyring } = await importTypeScript("tests/e2e/support/keyring.ts");

// What online play needs around the program: a keyring of its own for the device credential and
// the reference game server at the pages' server origin, both gone once play(server) has ended.
// serverOptions go to the server's process (its environment, a reader of its lines).
export async function withOnlineServer(play, serverOptions = {}) {
  const keyringHome = mkdtempSync(join(tmpdir(), "pebblewick-bench-keyring-"));
  const keyring = await TestKeyring.start(keyringHome);
  try {
    const server = await startGameServerProcess(serverOrigin(), serverOptions);
    try {
      return await play(server);
    } finally {
      await server.stop();
    }
  } finally {
    await keyring.stop();
    rmSync(keyringHome, { recursive: true, force: true });
  }
}
