// CPU time of the scene renderer's page in Debian's chromium with software WebGL: six
// characters playing at 60 frames per second, six idle characters animating outside play, and
// a still scene (reduced effects, nothing playing), which should draw no frame at all.
// CPU is summed over every chromium process (browser, renderer, GPU) for 5 s per case.
// Run: node bench/renderer-cpu.mjs  (after the set-up has installed pages/node_modules)
import { clockTicksPerSecond, descendants, readProcesses } from "./support/processes.mjs";
import { pagesRoot, vite } from "./support/pages.mjs";

const windowMs = 5000;

// Loads the page-test harness (TypeScript) into this process.
const loader = await vite.createServer({
  configFile: false,
  root: pagesRoot,
  logLevel: "silent",
  appType: "custom",
  server: { middlewareMode: true, hmr: false, watch: null },
  optimizeDeps: { noDiscovery: true, include: [] },
});
const { startEngineSession } = await loader.ssrLoadModule("/testing/engine/engineSession.ts");

// The chromium processes this benchmark started, by pid, each with its chromium process type.
function chromiumProcesses() {
  const found = new Map();
  for (const [pid, info] of descendants(readProcesses(), process.pid)) {
    const type = /--type=([\w-]+)/.exec(info.commandLine)?.[1] ?? "browser";
    found.set(pid, { ...info, type });
  }
  return found;
}

// CPU seconds spent between two readings, by process type; a process that ended in between
// is left out rather than counted negative.
function cpuBetween(before, after) {
  const byType = {};
  for (const [pid, info] of after) {
    const spent = (info.cpuTicks - (before.get(pid)?.cpuTicks ?? 0)) / clockTicksPerSecond;
    byType[info.type] = (byType[info.type] ?? 0) + spent;
  }
  return byType;
}

function character(index, kind) {
  return {
    id: `p${index}`,
    hp: 50 - index * 7,
    nickname: `친구 · ${index + 1}`,
    skin: ["mochi", "mint", "sunny", "coral", "lumi", "rusty"][index],
    position: { x: 120 + index * 140, y: 300 },
    facing: { x: index % 2 === 0 ? 1 : -1, y: 0 },
    motion: { kind },
  };
}

const scene = (kind) => ({ bounds: { width: 960, height: 540 }, characters: [0, 1, 2, 3, 4, 5].map((i) => character(i, kind)) });

const cases = [
  { label: "six characters playing (60 fps cap)", reduced: false, playing: true, kind: "walk" },
  { label: "six idle characters, not playing (30 fps cap)", reduced: false, playing: false, kind: "idle" },
  { label: "nothing moving (reduced effects, not playing)", reduced: true, playing: false, kind: "idle" },
];

const session = await startEngineSession();
try {
  for (const benchCase of cases) {
    const opened = await session.open("testing/engine/pages/sceneRenderer.html");
    opened.host.answer("overlay_reduced_effects", () => benchCase.reduced);
    opened.host.answer("overlay_renderer_failed", () => null);
    await opened.page.evaluate(() => sceneProbe.sizeStage(960, 540));
    await opened.page.evaluate(() => sceneProbe.create("overlay"));
    await opened.page.waitForFunction(() => sceneProbe.statuses.includes("ready"));
    await opened.page.evaluate((next) => sceneProbe.update(next), scene(benchCase.kind));
    if (benchCase.playing) {
      const hint = { previous: scene(benchCase.kind).characters.map((c) => ({ position: { x: c.position.x - 4, y: c.position.y } })), alpha: 0.5 };
      await opened.page.evaluate((given) => sceneProbe.setPlaying(true, given), hint);
    }
    await opened.page.waitForTimeout(1000);
    await opened.page.evaluate(() => sceneProbe.resetCounts());
    const before = chromiumProcesses();
    const started = performance.now();
    await opened.page.waitForTimeout(windowMs);
    const byType = cpuBetween(before, chromiumProcesses());
    const wallSeconds = (performance.now() - started) / 1000;
    const frames = await opened.page.evaluate(() => sceneProbe.frames());
    const percent = (seconds) => `${((100 * seconds) / wallSeconds).toFixed(1)}%`;
    const total = Object.values(byType).reduce((sum, seconds) => sum + seconds, 0);
    const parts = Object.entries(byType).map(([type, seconds]) => `${type} ${percent(seconds)}`).join(", ");
    console.log(`${benchCase.label}: ${percent(total)} of one core (${parts}); ${(frames / wallSeconds).toFixed(1)} animation frames/s`);
    await opened.close();
  }
  console.log("goals: nothing moving draws 0 frames; six playing characters under 30% of one core");
} finally {
  await session.close();
  await loader.close();
}
