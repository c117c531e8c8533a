import { clientFrame } from "../../game-server/test/support/webSocketFrames";
import type { Flood } from "./frameFlood.mts";

// Floods that stay inside a connection's budget of 100 messages a second, each connection alone
// harmless, from so many connections that together they ask more than a core can do.
export const connectionsAtBudget = 1400;
export const connectionsAtBudgetPerAddress = 100;
const perSecond = 90;
const messagesPerWrite = 3;

function floodOf(frame: Buffer): Flood {
  return { frames: Buffer.concat(Array.from({ length: messagesPerWrite }, () => frame)), messagesPerWrite, perSecond };
}

// WebSocket pings, each answered with a pong by the WebSocket layer.
export const pingsAtBudget = floodOf(clientFrame("", 0x9));
// Events no handler takes, which socket.io parses and drops.
export const unknownEventsAtBudget = floodOf(clientFrame('42["nothing",1]'));
