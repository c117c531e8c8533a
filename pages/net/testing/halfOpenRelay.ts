import { Agent } from "node:http";
import { connect, createServer, type Socket } from "node:net";

type Pair = { client: Socket; upstream: Socket };

// A TCP relay to the server, for the sockets given its agent. `cut` ends the client's side of
// every connection through it as a lost network would, while the server's side stays open and
// hears nothing: half-open, as the server sees it until its pings go unanswered.
export async function halfOpenRelay(origin: string) {
  const { hostname, port } = new URL(origin);
  const pairs = new Set<Pair>();
  const silenced: Socket[] = [];
  const relay = createServer((client) => {
    const upstream = connect(Number(port), hostname);
    const pair = { client, upstream };
    pairs.add(pair);
    for (const socket of [client, upstream]) {
      socket.on("error", () => undefined);
      socket.once("close", () => {
        pairs.delete(pair);
        client.destroy();
        upstream.destroy();
      });
    }
    client.pipe(upstream);
    upstream.pipe(client);
  });
  await new Promise<void>((listening) => relay.listen(0, "127.0.0.1", listening));
  const relayPort = (relay.address() as { port: number }).port;
  const agent = new Agent();
  Object.assign(agent, { createConnection: () => connect(relayPort, "127.0.0.1") });

  return {
    agent,
    cut(): void {
      for (const pair of [...pairs]) {
        pairs.delete(pair);
        pair.client.unpipe(pair.upstream);
        pair.upstream.unpipe(pair.client);
        pair.upstream.removeAllListeners("close");
        // Read and dropped, so that the server's writes never back up into a close.
        pair.upstream.on("data", () => undefined);
        silenced.push(pair.upstream);
        pair.client.removeAllListeners("close");
        pair.client.destroy();
      }
    },
    close: async (): Promise<void> => {
      for (const pair of pairs) pair.client.destroy();
      for (const socket of silenced) socket.destroy();
      await new Promise((closed) => relay.close(closed));
    },
  };
}
