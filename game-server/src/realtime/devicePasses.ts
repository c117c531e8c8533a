import type { Socket } from "node:net";

// The one connection each device may hold past its address's budgets and the server's limits, to
// come back to the visit the server keeps for it while its old connection may still be half-open.
export function createDevicePasses(withinBudget: (deviceId: string) => boolean) {
  const holders = new Map<string, Socket>();
  return {
    // False while another connection of the device holds its pass, or past the device's budget.
    take(deviceId: string, socket: Socket): boolean {
      if (holders.has(deviceId) || socket.destroyed || !withinBudget(deviceId)) return false;
      holders.set(deviceId, socket);
      socket.once("close", () => {
        if (holders.get(deviceId) === socket) holders.delete(deviceId);
      });
      return true;
    },
  };
}
