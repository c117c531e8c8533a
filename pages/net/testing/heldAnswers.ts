import type { Socket } from "socket.io-client";

export type HeldAnswers = {
  // The answers the server has given so far, none of them yet heard by the client.
  answers: unknown[];
  release: () => void;
};

// Holds the server's answers to one event inside the client's own socket until released, so a
// test can act while the server has already done what was asked and the client has not heard it.
export function holdAnswers(socket: Socket, event: string): HeldAnswers {
  const emitWithAck = socket.emitWithAck.bind(socket);
  let release = () => undefined as void;
  const released = new Promise<void>((done) => {
    release = done;
  });
  const held: HeldAnswers = { answers: [], release: () => release() };
  socket.emitWithAck = (async (name: string, ...args: unknown[]) => {
    const answer: unknown = await emitWithAck(name, ...args);
    if (name !== event) return answer;
    held.answers.push(answer);
    await released;
    return answer;
  }) as typeof socket.emitWithAck;
  return held;
}
