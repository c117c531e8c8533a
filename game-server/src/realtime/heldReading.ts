import type { Duplex } from "node:stream";

// The TCP handle under a socket, which Node's own pause leaves reading until the socket's buffer
// is full: each read then holds a buffer of up to 64 KiB, which for a thousand sockets held at once
// came to hundreds of MiB.
type Handle = { reading?: boolean; readStop?: () => number; readStart?: () => number };

// Stops reading a socket until told, whatever else asks it to read on meanwhile: the WebSocket
// layer pauses and resumes the socket under it for its own backlog, and its resume would otherwise
// end the hold. Left unread, the kernel's buffers fill and TCP holds the sender back.
export function heldReading(socket: Duplex) {
  const resume = socket.resume.bind(socket);
  const handle = () => (socket as unknown as { _handle?: Handle | null })._handle ?? undefined;
  let held = false;
  // Whether the socket is to read on once the hold ends.
  let flowing = false;
  socket.resume = () => {
    if (held) flowing = true;
    else resume();
    return socket;
  };
  return {
    hold(): void {
      if (held) return;
      held = true;
      flowing = !socket.isPaused();
      socket.pause();
      const tcp = handle();
      if (tcp?.reading !== true) return;
      tcp.reading = false;
      tcp.readStop?.();
    },
    release(): void {
      if (!held) return;
      held = false;
      const tcp = handle();
      if (!socket.destroyed && tcp !== undefined && tcp.reading === false) {
        tcp.reading = true;
        tcp.readStart?.();
      }
      if (flowing) resume();
    },
  };
}
