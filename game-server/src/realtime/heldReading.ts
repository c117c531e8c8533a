import type { Duplex } from "node:stream";

// Stops reading a socket until told, whatever else asks it to read on meanwhile: the WebSocket
// layer pauses and resumes the socket under it for its own backlog, and its resume would otherwise
// end the hold. Left unread, the kernel's buffers fill and TCP holds the sender back.
export function heldReading(socket: Duplex) {
  const resume = socket.resume.bind(socket);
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
    },
    release(): void {
      if (!held) return;
      held = false;
      if (flowing) resume();
    },
  };
}
