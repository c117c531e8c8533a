import { createServer } from "node:net";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { silentLog } from "../src/log";
import { startGameServer } from "../src/server";
import { closeAfterTest, temporaryFolder, testServer } from "./support/harness";

const timers = () => process.getActiveResourcesInfo().filter((kind) => kind === "Timeout").length;

describe("a server that cannot take its port", () => {
  it("refuses to start and leaves no timer running and its devices database free", async () => {
    const taken = createServer();
    await new Promise<void>((resolve) => taken.listen(0, "127.0.0.1", resolve));
    closeAfterTest({ close: () => new Promise((resolve) => taken.close(resolve)) });
    const { port } = taken.address() as { port: number };
    const devicesDatabase = join(temporaryFolder(), "devices.sqlite3");
    const before = timers();

    await expect(startGameServer({ host: "127.0.0.1", port, log: silentLog, devicesDatabase })).rejects.toThrow("EADDRINUSE");

    expect(timers()).toBe(before);
    await testServer({ devicesDatabase });
  });
});
