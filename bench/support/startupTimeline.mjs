// The start-up timeline: the program writes "pebblewick-trace <wall-clock µs> host <step>" lines
// when PEBBLEWICK_STARTUP_TRACE is set, and its pages "pebblewick-trace <µs> page <path> <step>"
// (their performance marks, paints and load events) through the web view's console.

const tracePattern = /pebblewick-trace (\d+) (host|page) (.*)$/;
const pageNames = new Map([
  ["/index.html", "main"],
  ["/overlay.html", "overlay"],
  ["/chat.html", "chat"],
]);
const servedPattern = /^served (\S+) \((\d+) bytes\)$/;

// One traced step, with its time in wall-clock milliseconds, or undefined for any other line.
export function traceStep(line) {
  const found = tracePattern.exec(line);
  if (found === null) return undefined;
  const [, micros, source, rest] = found;
  const wallMs = Number(micros) / 1000;
  if (source === "host") return { wallMs, source, step: rest };
  const [path, ...step] = rest.split(" ");
  return { wallMs, source: pageNames.get(path) ?? path, step: step.join(" ") };
}

function kib(bytes) {
  return `${(bytes / 1024).toFixed(0)} KiB`;
}

// The scripts and styles served before the main page's first render: what it had to fetch and
// run before it could show anything. Each path counts once; a path served twice was also
// fetched by a module preload that WebKit does not use for the module itself.
export function loadedBeforeFirstRender(steps) {
  const firstRender = steps.find(({ source, step }) => source === "main" && step === "first render");
  const served = new Map();
  for (const { wallMs, source, step } of [...steps].sort((a, b) => a.wallMs - b.wallMs)) {
    if (firstRender !== undefined && wallMs > firstRender.wallMs) break;
    const found = source === "host" ? servedPattern.exec(step) : null;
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

// The timeline as text, in milliseconds after the exec: steps sorted by time, the sheets the
// pages load in a row folded into one line.
export function formatTimeline(steps, execWallMs) {
  const lines = [];
  let images = undefined;
  const flushImages = () => {
    if (images === undefined) return;
    lines.push(`${images.at.toFixed(0).padStart(7)}  host     served ${images.count} images (${kib(images.bytes)})`);
    images = undefined;
  };
  for (const { wallMs, source, step } of [...steps].sort((a, b) => a.wallMs - b.wallMs)) {
    const at = wallMs - execWallMs;
    const image = source === "host" ? servedPattern.exec(step) : null;
    if (image !== null && image[1].endsWith(".png")) {
      images ??= { at, count: 0, bytes: 0 };
      images.count += 1;
      images.bytes += Number(image[2]);
      continue;
    }
    flushImages();
    lines.push(`${at.toFixed(0).padStart(7)}  ${source.padEnd(7)}  ${step}`);
  }
  flushImages();
  return lines.join("\n");
}
