// Runs each way one client on the internet has been seen to stop or freeze the reference game
// server, each against a fresh server of its own started from a checkout's scripts/game-server.sh
// (every budget at its default but those an attack's line lowers; the attackers spread over
// loopback addresses), beside a bystander room of genuine clients. Prints for each attack whether
// the server stayed up, its peak memory, the bystander's gaps between snapshots during the attack
// and after the attacking connections are cut, whether a newcomer still gets in, how many
// attacking connections the server closed itself, and how fast it logged.
//   cd game-server && npx tsx ../bench/game-server-attacks.mts [--server ROOT] [--attack NAME]... [--seconds N]
//     [--after N] [--store DIR] [--descriptor-limit N] [--devices N]
import { execFileSync } from "node:child_process";
import { rmSync } from "node:fs";
import { cpus } from "node:os";
import { parseOptions } from "./game-server-attacks/options.mts";
import { runAttack, type AttackResult } from "./game-server-attacks/runAttack.mts";
import { summaryLines } from "./game-server-attacks/summaryTable.mts";

const options = parseOptions(process.argv.slice(2));
const revision = (() => {
  try {
    return execFileSync("git", ["-C", options.serverRoot, "rev-parse", "--short", "HEAD"], { encoding: "utf8" }).trim();
  } catch {
    return "not a git checkout";
  }
})();
const stamp = () => new Date().toISOString().slice(11, 19);
console.log(`server under test: ${options.serverRoot} (${revision}); devices kept under ${options.store}; ${cpus().length} cores`);

const results: AttackResult[] = [];
for (const plan of options.plans) {
  results.push(await runAttack(plan, options, (line) => console.log(`${stamp()} ${line}`)));
}
if (options.storeIsTemporary) rmSync(options.store, { recursive: true, force: true });
console.log("");
for (const line of summaryLines(results)) console.log(line);
process.exit(0);
