import { spawnSync } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";

// The unit of the CPU times in /proc/<pid>/stat.
export const clockTicksPerSecond = Number(spawnSync("getconf", ["CLK_TCK"], { encoding: "utf8" }).stdout.trim() || 100);

// Every process running now, by pid: its parent, name, command line and CPU ticks (user + system).
export function readProcesses() {
  const table = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const name = stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      const commandLine = readFileSync(`/proc/${entry}/cmdline`, "utf8");
      table.set(Number(entry), {
        parent: Number(fields[1]),
        name,
        commandLine,
        cpuTicks: Number(fields[11]) + Number(fields[12]),
      });
    } catch {
      // The process ended while the table was read.
    }
  }
  return table;
}

// The processes below root at any depth, by pid.
export function descendants(processes, root) {
  const found = new Map();
  const queue = [root];
  while (queue.length > 0) {
    const pid = queue.pop();
    for (const [child, info] of processes) {
      if (info.parent !== pid) continue;
      found.set(child, info);
      queue.push(child);
    }
  }
  return found;
}

// Root and every process it started, by pid, root first.
export function family(processes, root) {
  const rootEntry = processes.has(root) ? [[root, processes.get(root)]] : [];
  return new Map([...rootEntry, ...descendants(processes, root)]);
}

// CPU ticks of each thread of pid, summed by thread name with any number at its end dropped, so
// that Mesa's "llvmpipe-0" to "llvmpipe-7" count as one pool.
export function threadTicks(pid) {
  const byName = new Map();
  let threads;
  try {
    threads = readdirSync(`/proc/${pid}/task`);
  } catch {
    return byName;
  }
  for (const thread of threads) {
    try {
      const stat = readFileSync(`/proc/${pid}/task/${thread}/stat`, "utf8");
      const name = stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")")).replace(/-\d+$/, "");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      byName.set(name, (byName.get(name) ?? 0) + Number(fields[11]) + Number(fields[12]));
    } catch {
      // The thread ended while the table was read.
    }
  }
  return byName;
}

// The X server and compositor that scripts/with-display.sh started for this run: children of a
// process above this one. Each frame the program shows costs CPU there too.
export function displayServers(processes) {
  const above = new Set();
  for (let at = process.pid; processes.has(at); at = processes.get(at).parent) above.add(at);
  return new Map(
    [...processes].filter(([, { name, parent }]) => (name === "Xvfb" || name === "xcompmgr") && above.has(parent)),
  );
}

// The program's processes by a name that tells them apart: the kernel's name, numbered when
// several processes share it; each with its CPU ticks and its threads' ticks.
export function namedFamily(root, processes = readProcesses()) {
  const named = new Map();
  const seen = new Map();
  for (const [pid, { name, cpuTicks }] of family(processes, root)) {
    const count = (seen.get(name) ?? 0) + 1;
    seen.set(name, count);
    named.set(count === 1 ? name : `${name} ${count}`, { pid, cpuTicks, threads: threadTicks(pid) });
  }
  return named;
}

// CPU ticks of the virtual display's X server and compositor, by name.
export function serverTicks(processes = readProcesses()) {
  return new Map([...displayServers(processes)].map(([, { name, cpuTicks }]) => [name, cpuTicks]));
}
