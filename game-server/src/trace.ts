// Timed marks for the benchmarks (PEBBLEWICK_TRACE=1), beside the program's own: one line on
// standard output, "trace MS server MARK DETAIL", MS on the steady clock the program's host marks
// with, in milliseconds.
export type Trace = (mark: string, detail?: string | number) => void;

export const steadyTrace: Trace = (mark, detail) => {
  const time = (Number(process.hrtime.bigint()) / 1e6).toFixed(3);
  process.stdout.write(`trace ${time} server ${mark}${detail === undefined ? "" : ` ${detail}`}\n`);
};

export const noTrace: Trace = () => undefined;
