import type { Duplex } from "node:stream";

// Hands on nothing more a socket reads until told, whatever else asks it to read on meanwhile:
// the WebSocket layer pauses and resumes the socket under it for its own backlog, and its resume
// would otherwise end the hold. A paused socket reads on until its own buffer is full (16 KiB, and
// what the read that filled it brought, up to 64 KiB more), then leaves the rest to the kernel's
// buffers, and TCP holds the sender back: about 80 KiB at the most for each connection held, 24 MiB
// for 300 of them. Stopping sooner would take Node's private handle, whose reading the stream
// starts again by itself while its buffer has room.
//
// What the socket read while paused is handed on in one chunk once it reads on, to be judged as a
// whole, as what the client sent while it waited. Handed on in the pieces it was read in, each
// piece would pass within what the client's share had refilled, and a client sending on far past
// its share would be held back again and again, never cut, keeping its connection for good.
export function heldReading(socket: Duplex) {
  const resume = socket.resume.bind(socket);
  let held = false;
  // Whether the socket is to read on once the hold ends.
  let flowing = false;
  const readOn = () => {
    // Paused, a read takes everything the socket holds, and hands it on.
    socket.read();
    // Held again for what it was handed.
    if (held) flowing = true;
    else resume();
  };
  socket.resume = () => {
    if (held) flowing = true;
    else readOn();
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
      if (flowing) readOn();
    },
  };
}
