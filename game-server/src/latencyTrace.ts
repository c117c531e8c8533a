// Marks on the road from a key to the frame that shows it, read by bench/key-to-frame.mjs: one
// line on standard output, "trace MS server MARK DETAIL", MS on the monotonic clock that the
// program's host marks with, in milliseconds.
export type LatencyTrace = (mark: string, detail?: string | number) => void;

export const monotonicTrace: LatencyTrace = (mark, detail) => {
  const time = (Number(process.hrtime.bigint()) / 1e6).toFixed(3);
  process.stdout.write(`trace ${time} server ${mark}${detail === undefined ? "" : ` ${detail}`}\n`);
};

export const noTrace: LatencyTrace = () => undefined;
