import { standardOutput } from "./standardOutput";

// Timed marks for the benchmarks (PEBBLEWICK_TRACE=1), beside the program's own: one line on
// standard output, "trace MS server MARK DETAIL", MS on the steady clock the program's host marks
// with, in milliseconds. They share the log's way out, so that neither cuts into a line of the
// other.
export type Trace = (mark: string, detail?: string | number) => void;

export const steadyTrace: Trace = (mark, detail) => {
  const time = (Number(process.hrtime.bigint()) / 1e6).toFixed(3);
  standardOutput().write(`trace ${time} server ${mark}${detail === undefined ? "" : ` ${detail}`}`);
};

export const noTrace: Trace = () => undefined;
