import type { ServerErrorCode } from "../../pages/net";

// A REST answer forced on the next `times` requests of a method and path: a status alone
// (503 answers without a body) or a status with an error code.
export type RestFault = {
  method: string;
  path: string;
  status: number;
  code?: ServerErrorCode | undefined;
  times: number;
};

// An acknowledgement forced on the next `times` events of a name: an error code, or "silence"
// for no acknowledgement at all, so the client's wait runs out.
export type AckFault = { event: string; answer: ServerErrorCode | "silence"; times: number };

export function createFaults() {
  let restFaults: RestFault[] = [];
  let ackFaults: AckFault[] = [];

  function take<T extends { times: number }>(list: T[], matches: (fault: T) => boolean): T | undefined {
    const fault = list.find(matches);
    if (fault !== undefined) fault.times -= 1;
    return fault;
  }

  return {
    addRest(fault: RestFault): void {
      restFaults.push({ ...fault });
    },
    addAck(fault: AckFault): void {
      ackFaults.push({ ...fault });
    },
    takeRest(method: string, path: string): RestFault | undefined {
      const fault = take(restFaults, (entry) => entry.method === method && entry.path === path);
      restFaults = restFaults.filter((entry) => entry.times > 0);
      return fault;
    },
    takeAck(event: string): AckFault | undefined {
      const fault = take(ackFaults, (entry) => entry.event === event);
      ackFaults = ackFaults.filter((entry) => entry.times > 0);
      return fault;
    },
    clear(): void {
      restFaults = [];
      ackFaults = [];
    },
  };
}

export type Faults = ReturnType<typeof createFaults>;
