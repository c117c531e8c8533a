// The road of a key press to the overlay's frame, stage by stage, read from the trace marks of the
// host ("host"), the pages ("main", "overlay"), the game server ("server") and the X damage of the
// overlay ("X"): each stage ends at the first matching mark after the stage before it ended.

const keyToOverlay = [
  ["capture thread: key seen, local-key sent", "host", /^emit local-key/],
  ["main page: local-key handled", "main", /^local-key/],
  ["main page to host: local_control", "host", /^command local_control/],
  ["host relay to overlay: local-input", "overlay", /^local-input \d/],
];

const frameToScreen = [
  ["renderer: frame drawn", "overlay", /^render/],
  ["WebKit: frame handed to the host's view", "host", /^drawn overlay/],
  ["host's view to X: overlay damaged", "X", /^damage/],
];

export const keyRoads = {
  local: [...keyToOverlay, ["session: tick steps the world, scene out", "overlay", /^scene/], ...frameToScreen],
  online: [
    ...keyToOverlay,
    ["host's answer back in the main page", "main", /^answered/],
    ["send loop: player:input at the server", "server", /^received player:input/],
    ["server tick: snapshot sent", "server", /^snapshots sent/],
    ["main page: snapshot in", "main", /^snapshot/],
    ["main page to host: network_publish", "host", /^command network_publish/],
    ["host relay to overlay: network-world", "overlay", /^network-world/],
    ["interpolator: scene out", "overlay", /^scene/],
    ...frameToScreen,
  ],
};

// Per press, the time since the press at which each stage ended; undefined from the first stage
// whose mark never came.
export function stageTimes(road, press, marks) {
  const times = [];
  let since = press.at;
  for (const [, source, pattern] of road) {
    const mark = marks.find(
      (candidate) => candidate.at >= since && candidate.source === source && pattern.test(candidate.text),
    );
    if (mark === undefined) break;
    since = mark.at;
    times.push(mark.at - press.at);
  }
  return times;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length === 0 ? NaN : sorted[Math.floor((sorted.length - 1) / 2)];
};

// Lines of the breakdown: per stage the median of its own share and the median time since the
// press at which it ended, over the presses of all runs ({presses, marks}) that reached it.
export function breakdownLines(road, runs) {
  const all = runs.flatMap(({ presses, marks }) => presses.map((press) => stageTimes(road, press, marks)));
  return road.map(([label], index) => {
    const reached = all.filter((times) => times.length > index);
    const own = reached.map((times) => times[index] - (index === 0 ? 0 : times[index - 1]));
    const ended = reached.map((times) => times[index]);
    const shown = (value) => `${value.toFixed(1).padStart(7)} ms`;
    return `  ${label.padEnd(48)}${shown(median(own))}${shown(median(ended))}  (${reached.length})`;
  });
}

// The longest time between the frame times of two of the overlay's frames, from the first press
// to a second after the last: local play ends by itself ("stall") when its clock, which reads
// those times, sees more than 250 ms.
export function longestFrameGap(presses, marks) {
  if (presses.length === 0) return NaN;
  const from = presses[0].at;
  const to = presses.at(-1).at + 1000;
  const frameTimes = marks
    .filter((mark) => mark.source === "overlay" && mark.text.startsWith("frame ") && mark.at >= from && mark.at <= to)
    .map((mark) => Number(mark.text.slice("frame ".length)));
  let longest = 0;
  for (let index = 1; index < frameTimes.length; index += 1) {
    longest = Math.max(longest, frameTimes[index] - frameTimes[index - 1]);
  }
  return longest;
}
