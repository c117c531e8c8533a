import { afterEach, describe, expect, it } from "vitest";
import { useFakeHost } from "../../host/testing/useFakeHost";
import { startGameServerProcess } from "../../net/testing/gameServerProcess";
import { halfOpenRelay } from "../../net/testing/halfOpenRelay";
import { probeRoomClient, waitFor } from "../../net/testing/roomClientProbe";
import { harness } from "./testing/roomSessionHarness";

const installFakeHost = useFakeHost();
const cleanups: (() => unknown)[] = [];
afterEach(async () => {
  for (const cleanup of cleanups.splice(0).reverse()) await cleanup();
});

// A guest's network drops twice, its old connection each time left half-open: the server has not
// noticed the first when the second comes.
describe("a guest whose connections are left half-open", () => {
  it.each([
    { label: "with the server's realtime connections full", environment: { PEBBLEWICK_SERVER_REALTIME_CONNECTIONS: "2" } },
    { label: "at the server's default capacity", environment: {} },
  ])("comes back to its visit after each drop $label", async ({ environment }) => {
    const server = await startGameServerProcess("http://127.0.0.1:0", { environment });
    cleanups.push(() => server.stop());
    const relay = await halfOpenRelay(server.origin);
    cleanups.push(() => relay.close());
    const host = await probeRoomClient(server, "호스트");
    cleanups.push(() => host.client.dispose());
    await host.client.enter("room:host", { version: 2, bounds: { width: 1280, height: 720 } });
    const link = `${server.origin}/join/${await server.inviteToken(host.accessToken)}`;
    const fake = installFakeHost();
    let stored: string | null = null;
    fake.answer("credential_read", () => stored);
    fake.answer("credential_write", (args) => {
      stored = args["credential"] as string;
      return null;
    });
    const guest = harness(server);
    guest.onSocket((socket) => Object.assign(socket.io.opts, { agent: relay.agent }));
    guest.session.mount();
    cleanups.push(() => guest.session.unmount());
    await guest.session.join(link, { nickname: "손님", edited: true });

    const modes: string[] = [];
    for (let drop = 0; drop < 2; drop += 1) {
      const published = guest.published.length;
      relay.cut();
      await waitFor(() => guest.published.slice(published).find((record) => record.mode === "recovering"));
      await waitFor(() => (guest.phase() === "guest" || guest.phase() === "error" ? true : undefined), 8000);
      modes.push(guest.phase());
    }

    expect(modes).toEqual(["guest", "guest"]);
    expect(guest.session.getState().view.error).toBeUndefined();
  });
});
