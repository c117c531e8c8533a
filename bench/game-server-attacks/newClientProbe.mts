import { createRequestJson } from "../../pages/net/requestJson";
import { createRestClient } from "../../pages/net/restClient";
import { createRoomClientOn } from "../../pages/net/roomClient";
import { openRoomSocket } from "../../pages/net/roomSocket";

export type ProbeFigures = { rest: string; realtime: string };

async function timed(attempt: () => Promise<unknown>): Promise<string> {
  const started = performance.now();
  try {
    await attempt();
    return `yes, ${(performance.now() - started).toFixed(0)} ms`;
  } catch (error) {
    return `no after ${(performance.now() - started).toFixed(0)} ms (${error instanceof Error ? error.message : String(error)})`;
  }
}

// Whether a client that comes during the attack still gets in, with the pages' clients and their
// own deadlines: a device registers over REST, and a device that registered before the attack
// opens a realtime connection with its session, so that each try stands on its own.
export async function prepareNewcomers(origin: string) {
  const rest = createRestClient(createRequestJson(origin));
  const { accessToken } = await rest.registerDevice("일찍 온 손님");
  return async (): Promise<ProbeFigures> => {
    const client = createRoomClientOn(openRoomSocket(origin, () => accessToken), {
      onSnapshot: () => undefined,
      onFatal: () => undefined,
      onStatus: () => undefined,
    });
    const [restAnswer, realtime] = await Promise.all([timed(() => rest.registerDevice("새 손님")), timed(() => client.connect())]);
    client.dispose();
    return { rest: restAnswer, realtime };
  };
}
