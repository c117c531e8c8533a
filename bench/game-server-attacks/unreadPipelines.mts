import { connect, type Socket } from "node:net";
import type { AttackRole } from "./attackRole.mts";
import { attackerAddress } from "./loopbackAddresses.mts";
import { createStatusCounts } from "./statusCounts.mts";

const requestsPerConnection = 200;
// How long the answers still on their way are read for, once the attack stops.
const lastReadMs = 500;

// Connections from addresses of their own, one opened every `everyMs`, each writing 200 GET
// requests at once and reading nothing back while the attack lasts: past an address's budget the
// server closes such a connection before the answers queued on it are written. As it stops, the
// attacker reads what did come, to set beside the answers the server's log claims.
export function unreadPipelines(everyMs: number): AttackRole {
  return async ({ origin }) => {
    const { hostname, port } = new URL(origin);
    const requests = `GET /v1/nothing HTTP/1.1\r\nHost: ${hostname}:${port}\r\n\r\n`.repeat(requestsPerConnection);
    const statuses = createStatusCounts();
    const sockets: Socket[] = [];
    let timer: NodeJS.Timeout | undefined;
    let closedByServer = 0;
    let stopped = false;

    function openOne(): void {
      const socket = connect({ host: hostname, port: Number(port), localAddress: attackerAddress(sockets.length) });
      sockets.push(socket);
      socket.pause();
      socket.on("error", () => undefined);
      socket.on("data", (data: Buffer) => statuses.take(data));
      socket.once("close", () => void (stopped || (closedByServer += 1)));
      socket.once("connect", () => socket.write(requests));
    }

    return {
      prepared: [],
      start() {
        openOne();
        timer = setInterval(openOne, everyMs);
      },
      async stop() {
        clearInterval(timer);
        for (const socket of sockets) socket.resume();
        await new Promise((resolve) => setTimeout(resolve, lastReadMs));
        stopped = true;
        for (const socket of sockets) socket.destroy();
        return { connections: sockets.length, sent: sockets.length * requestsPerConnection, answers: statuses.count(() => true), closedByServer };
      },
    };
  };
}
