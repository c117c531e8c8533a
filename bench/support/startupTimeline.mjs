// The start-up timeline, from the program's trace marks (traceMarks.mjs): the host's steps, each
// file it serves, the pages' marks, paints and load events, and what the benchmark saw ("bench").

const servedPattern = /^served (\S+) \((\d+) bytes\)$/;
// Marks that come with every event, command and frame, for the road of a key (keyRoad.mjs); the
// host's view draws its window before the page has anything to show, so "drawn" is no step either.
const everyTimeMarks = new Set([
  "emit", "deliver", "command", "drawn",
  "frame", "render", "scene", "beat", "stall", "local-key-down", "local-key-up", "send", "answered",
  "snapshot", "local-input", "network-world",
]);

// The steps of the start among the trace's marks: all but those of every event, command and frame.
export function startupSteps(marks) {
  return marks.filter(({ text }) => !everyTimeMarks.has(text.split(" ", 1)[0]));
}

function kib(bytes) {
  return `${(bytes / 1024).toFixed(0)} KiB`;
}

// The scripts and styles served before the main page's first render: what it had to fetch and
// run before it could show anything. Each path counts once; a path served twice was also
// fetched by a module preload that WebKit does not use for the module itself.
export function loadedBeforeFirstRender(steps) {
  const firstRender = steps.find(({ source, text }) => source === "main" && text === "first render");
  const served = new Map();
  for (const { at, source, text } of [...steps].sort((a, b) => a.at - b.at)) {
    if (firstRender !== undefined && at > firstRender.at) break;
    const found = source === "host" ? servedPattern.exec(text) : null;
    if (found === null || !/\.(js|css)$/.test(found[1])) continue;
    const entry = served.get(found[1]) ?? { bytes: Number(found[2]), times: 0 };
    entry.times += 1;
    served.set(found[1], entry);
  }
  const total = [...served.values()].reduce((sum, { bytes }) => sum + bytes, 0);
  const twice = [...served.values()].filter(({ times }) => times > 1).length;
  const files = [...served].map(([path, { bytes }]) => `${path.replace(/^\/assets\//, "")} ${kib(bytes)}`);
  return `${kib(total)} of scripts and styles in ${served.size} files (${files.join(", ")})` +
    (twice > 0 ? `; ${twice} of them served twice` : "");
}

// The timeline as text, in milliseconds after the exec (`execAt`, on the marks' clock): steps
// sorted by time, the sheets the pages load in a row folded into one line.
export function formatTimeline(steps, execAt) {
  const lines = [];
  let images = undefined;
  const flushImages = () => {
    if (images === undefined) return;
    lines.push(`${images.since.toFixed(0).padStart(7)}  host     served ${images.count} images (${kib(images.bytes)})`);
    images = undefined;
  };
  for (const { at, source, text } of [...steps].sort((a, b) => a.at - b.at)) {
    const since = at - execAt;
    const image = source === "host" ? servedPattern.exec(text) : null;
    if (image !== null && image[1].endsWith(".png")) {
      images ??= { since, count: 0, bytes: 0 };
      images.count += 1;
      images.bytes += Number(image[2]);
      continue;
    }
    flushImages();
    lines.push(`${since.toFixed(0).padStart(7)}  ${source.padEnd(7)}  ${text}`);
  }
  flushImages();
  return lines.join("\n");
}
