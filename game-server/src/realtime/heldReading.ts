import type { Duplex } from "node:stream";

// Hands on nothing more a socket reads until told, whatever else asks it to read on meanwhile:
// the WebSocket layer pauses and resumes the socket under it for its own backlog, and its resume
// would otherwise end the hold. A paused socket reads on until its own buffer is full (16 KiB, and
// what the read that filled it brought, up to 64 KiB more), then leaves the rest to the kernel's
// buffers, and TCP holds the sender back: about 80 KiB at the most for each connection held, 24 MiB
// for 300 of them. Stopping sooner would take Node's private handle, whose reading the stream
// starts again by itself while its buffer has room.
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
