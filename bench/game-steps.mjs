// Steps per second of the world step on the busiest world the snapshot format allows
// (6 players, 32 stones, 64 effects), bundled as the pages ship it and run in plain Node on
// one core. Run: node bench/game-steps.mjs  (after the set-up has installed pages/node_modules)
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { pagesRoot, vite } from "./support/pages.mjs";

const out = mkdtempSync(join(tmpdir(), "pebblewick-bench-"));
try {
  await vite.build({
    configFile: false,
    logLevel: "silent",
    root: pagesRoot,
    build: {
      outDir: out,
      minify: true,
      lib: { entry: join(pagesRoot, "game/testing/busiestBench.ts"), formats: ["es"], fileName: "bench" },
    },
  });
  const { stepWorld, busiestWorld, busiestInputs } = await import(pathToFileURL(join(out, "bench.js")).href);

  const run = (steps) => {
    const started = process.hrtime.bigint();
    for (let step = 0; step < steps; step += 1) stepWorld(busiestWorld, busiestInputs);
    return Number(process.hrtime.bigint() - started) / 1e9;
  };
  run(20_000);
  const rates = [];
  for (let round = 0; round < 5; round += 1) rates.push(100_000 / run(100_000));
  rates.sort((a, b) => a - b);
  console.log(`stepWorld: ${Math.round(rates[2])} steps/s (median of 5 rounds of 100000; goal 100000)`);
} finally {
  rmSync(out, { recursive: true, force: true });
}
