import type { Socket } from "node:net";
import { clientFrame, upgradedSocket } from "../../game-server/test/support/webSocketFrames";
import { shareOf, type AttackRole } from "./attackRole.mts";
import { addressOfClient } from "./loopbackAddresses.mts";
import { cutEvery } from "./openConnections.mts";

const binaryOpcode = 0x2;
const attachments = 9;
const attachment = "a".repeat(4096);
// A binary event that announces one attachment more than it sends, so that a server puts the
// event together only once the last has come; then the first frame of a message whose last never
// comes.
const held = Buffer.concat([
  clientFrame(`45${attachments + 1}-${JSON.stringify(["chat", ...Array.from({ length: attachments + 1 }, (_, num) => ({ _placeholder: true, num }))])}`),
  ...Array.from({ length: attachments }, () => clientFrame(attachment, binaryOpcode)),
  (() => {
    const fragment = clientFrame(attachment);
    fragment[0] = (fragment[0] ?? 0) & 0x7f;
    return fragment;
  })(),
]);

const opensPerPace = 50;
const paceMs = 10;
// A connection the server closed is opened again this much later.
const reopenMs = 5000;
// A connection closed sooner was cut for what it sent rather than held until its time was up.
const cutWithinMs = 1000;

// `connections` WebSockets from loopback addresses that upgrade and never sign in, each sending
// what a server would hold until the sign-in: a binary event short of its last attachment and an
// unfinished fragment. Each one closed is opened again a while later.
export function unsignedSockets(connections: number): AttackRole {
  return async ({ origin, part, parts }) => {
    const { first, count } = shareOf(connections, part, parts);
    const due = Array.from({ length: count }, (_, index) => first + index);
    const open = new Set<Socket>();
    const counts = { opened: 0, refused: 0, closedByServer: 0, closedWithinASecond: 0 };
    let peakOpen = 0;
    let stopped = false;
    let opening: NodeJS.Timeout | undefined;

    async function openOne(client: number): Promise<void> {
      const { socket } = await upgradedSocket(origin, "/socket.io/?EIO=4&transport=websocket", addressOfClient(client)).catch(() => ({ socket: undefined }));
      if (socket === undefined || stopped) {
        socket?.destroy();
        counts.refused += 1;
        if (!stopped) setTimeout(() => due.push(client), reopenMs);
        return;
      }
      const openedAt = performance.now();
      counts.opened += 1;
      open.add(socket);
      peakOpen = Math.max(peakOpen, open.size);
      socket.once("close", () => {
        open.delete(socket);
        if (stopped) return;
        counts.closedByServer += 1;
        if (performance.now() - openedAt < cutWithinMs) counts.closedWithinASecond += 1;
        setTimeout(() => due.push(client), reopenMs);
      });
      socket.on("data", () => undefined).resume();
      socket.write(held);
    }

    return {
      prepared: [],
      start() {
        opening = setInterval(() => {
          for (let opened = 0; opened < opensPerPace && due.length > 0; opened += 1) void openOne(due.shift() as number);
        }, paceMs);
      },
      async stop() {
        stopped = true;
        clearInterval(opening);
        const heldAtEnd = cutEvery(open);
        return { peakOpen, heldAtEnd, ...counts };
      },
    };
  };
}
