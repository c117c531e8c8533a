import type { ConnectionRecord } from "./connectionRecord";

// One device needs one connection, and a second while it comes back: its old connection may still
// look open to the server, half-open after its network dropped, and stay so until the next ping
// goes unanswered.
const mostPerDevice = 2;

// The realtime connections of each device that signed in. Which of them holds the device's visit
// is the rooms' to know: `visitHolder` asks them.
export function createDeviceConnections(visitHolder: (deviceId: string) => unknown) {
  // Oldest first, as a Set keeps the order of its entries.
  const ofDevice = new Map<string, Set<ConnectionRecord>>();

  function forget(deviceId: string, connection: ConnectionRecord): void {
    const own = ofDevice.get(deviceId);
    own?.delete(connection);
    if (own?.size === 0) ofDevice.delete(deviceId);
  }

  return {
    // A device at its most has its oldest connection that holds no visit ended for the new one:
    // the old one is the one more likely dead, and the visit's holder is ended only once the
    // visit has moved on.
    signedIn(deviceId: string, connection: ConnectionRecord): void {
      const own = ofDevice.get(deviceId) ?? new Set<ConnectionRecord>();
      ofDevice.set(deviceId, own);
      const holder = visitHolder(deviceId);
      const spare = [...own].find((other) => other !== holder);
      if (own.size >= mostPerDevice && spare !== undefined) {
        forget(deviceId, spare);
        spare.end("for a newer one of their device");
      }
      own.add(connection);
      connection.tcp.once("close", () => forget(deviceId, connection));
    },
    // The visit now lives on `connection`, and no other connection of the device serves it any
    // more: those are the ones more likely dead, and are ended at once.
    holdsVisit(deviceId: string, connection: ConnectionRecord): void {
      for (const other of [...(ofDevice.get(deviceId) ?? [])]) {
        if (other === connection) continue;
        forget(deviceId, other);
        other.end("as their device's visit moved on");
      }
    },
    // What was let in past the limits was let in for the visit, and goes with it; but only once
    // its answers are out, the one that left the visit or was told of its end among them.
    visitEnded(deviceId: string): void {
      for (const connection of [...(ofDevice.get(deviceId) ?? [])]) {
        if (connection.device()?.pastLimits === true) connection.close("past the limits as their device's visit ended");
      }
    },
  };
}
