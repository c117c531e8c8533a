// The timed marks the program writes with PEBBLEWICK_TRACE=1 (its host on standard error, its
// pages through the web views' console on standard output) and the game server with the same
// setting: each one line "trace MS SOURCE MARK DETAIL", SOURCE "host", a page ("main", "overlay",
// "chat") or "server", MS on the steady clock in milliseconds. Each benchmark picks the marks it
// needs from the one stream.

export const traceEnvironment = { PEBBLEWICK_TRACE: "1" };

const markPattern = /\btrace (\d+\.\d+) (\S+) (.*)$/;

// One mark, { at, source, text }, or undefined for any other line.
export function traceMark(line) {
  const found = markPattern.exec(line);
  if (found === null) return undefined;
  return { at: Number(found[1]), source: found[2], text: found[3] };
}

// Now on the marks' clock: the kernel's monotonic clock, which the host's steady clock and
// Node's high-resolution time both read.
export function steadyNow() {
  return Number(process.hrtime.bigint()) / 1e6;
}

// The marks among the lines a program or server writes (onLine), with what the benchmark itself
// saw (note), in the order they came.
export function markRecorder() {
  const marks = [];
  return {
    marks,
    onLine(line) {
      const mark = traceMark(line);
      if (mark !== undefined) marks.push(mark);
    },
    note(text) {
      marks.push({ at: steadyNow(), source: "bench", text });
    },
  };
}
