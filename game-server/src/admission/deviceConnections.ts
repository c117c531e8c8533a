import type { Socket } from "node:net";

// A signed-in connection as its device's record keeps it.
export type Held = {
  tcp: Socket;
  // Let in past its address's or the server's limits, for the device's visit alone.
  pastLimits: boolean;
  // Told to close, its answers still going out: it enters no visit any more.
  closing: boolean;
  // Ends the connection at once, and says why.
  end: (why: string) => void;
  // Closes the connection once what it has been answered has gone out, and says why.
  close: (why: string) => void;
};

// One device needs one connection, and a second while it comes back: its old connection may still
// look open to the server, half-open after its network dropped, and stay so until the next ping
// goes unanswered.
const mostPerDevice = 2;

// The realtime connections of each device that signed in, and which of them holds its visit.
export function createDeviceConnections() {
  // Oldest first, as a Set keeps the order of its entries.
  const ofDevice = new Map<string, Set<Held>>();
  const visitHolder = new Map<string, Socket>();

  function forget(deviceId: string, held: Held): void {
    const own = ofDevice.get(deviceId);
    own?.delete(held);
    if (own?.size === 0) ofDevice.delete(deviceId);
    if (visitHolder.get(deviceId) === held.tcp) visitHolder.delete(deviceId);
  }

  return {
    // A device at its most has its oldest connection that holds no visit ended for the new one:
    // the old one is the one more likely dead, and the visit's holder is ended only once the
    // visit has moved on.
    signedIn(deviceId: string, held: Held): void {
      const own = ofDevice.get(deviceId) ?? new Set<Held>();
      ofDevice.set(deviceId, own);
      const spare = [...own].find((other) => other.tcp !== visitHolder.get(deviceId));
      if (own.size >= mostPerDevice && spare !== undefined) {
        forget(deviceId, spare);
        spare.end("for a newer one of their device");
      }
      own.add(held);
      held.tcp.once("close", () => forget(deviceId, held));
    },
    // The visit now lives on `tcp`, and no other connection of the device serves it any more:
    // those are the ones more likely dead, and are ended at once.
    holdsVisit(deviceId: string, tcp: Socket): void {
      visitHolder.set(deviceId, tcp);
      for (const held of [...(ofDevice.get(deviceId) ?? [])]) {
        if (held.tcp === tcp) continue;
        forget(deviceId, held);
        held.end("as their device's visit moved on");
      }
    },
    // What was let in past the limits was let in for the visit, and goes with it; but only once
    // its answers are out, the one that left the visit or was told of its end among them.
    visitEnded(deviceId: string): void {
      visitHolder.delete(deviceId);
      for (const held of [...(ofDevice.get(deviceId) ?? [])]) {
        if (!held.pastLimits || held.closing) continue;
        held.closing = true;
        held.close("past the limits as their device's visit ended");
      }
    },
  };
}
