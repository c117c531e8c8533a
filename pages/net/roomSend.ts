import type { Socket } from "socket.io-client";
import { AppError } from "./appError";
import { ackResultSchema } from "./results";
import { errorMessages } from "./serverErrorCode";

const ackTimeoutMs = 5000;
const blockMs = 1000;
export const noAnswerText = "서버 응답을 확인하지 못했어요. 다시 연결해 주세요.";

export type SendGate = {
  socket: Socket;
  disposed: () => boolean;
};

// Nothing is queued while the connection is down: a late event would act on a state the
// player has already left.
export async function sendWithAck(gate: SendGate, event: string, payload: unknown): Promise<unknown> {
  if (!gate.socket.connected || gate.disposed()) throw new AppError(errorMessages.CONNECTION_LOST);
  try {
    return (await gate.socket.timeout(ackTimeoutMs).emitWithAck(event, payload)) as unknown;
  } catch {
    throw new AppError(noAnswerText);
  }
}

export type CommandGate = SendGate & {
  generation: () => number;
  block: (until: number) => void;
  now: () => number;
};

// A soft event refused for its rate holds the continuous traffic back for a second instead of
// failing; a block asked for by an answer of an older generation would only stall the new one.
export async function sendCommand(gate: CommandGate, event: string, payload: unknown, soft: boolean): Promise<void> {
  const generation = gate.generation();
  const answer = ackResultSchema.parse(await sendWithAck(gate, event, payload));
  if (answer.ok) return;
  if (soft && answer.code === "RATE_LIMITED") {
    if (generation === gate.generation()) gate.block(gate.now() + blockMs);
    return;
  }
  throw new AppError(errorMessages[answer.code]);
}
