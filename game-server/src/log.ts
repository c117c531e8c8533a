import { clippedWithin } from "./clipped";
import type { Clock } from "./limits/rateLimiter";
import { timeStamped, type LogOutput } from "./logOutput";
import { oneLine } from "./oneLine";
import { standardOutput } from "./standardOutput";

export type Log = (line: string) => void;

// Characters of a line at the most, its time included, whatever a caller put in it.
export const lineCharacters = 1000;

// Each line "ISO-TIME TEXT", one line whatever its text holds, cut to its bound.
export function timedLog(output: LogOutput, clock: Clock = Date.now): Log {
  return (line) => {
    const time = timeStamped(clock(), "");
    output.write(time + clippedWithin(oneLine(line), lineCharacters - time.length));
  };
}

let toStandardOutput: Log | undefined;

// The server's own log, on the process's standard output.
export const consoleLog: Log = (line) => (toStandardOutput ??= timedLog(standardOutput()))(line);

export const silentLog: Log = () => undefined;
