import { readFileSync } from "node:fs";

// The rollup's proportional figures of one process, in KiB; zeros once it has ended. PSS shares
// out the libraries mapped by every WebKit program on the machine, so it moves with what else
// runs; private (unshared) memory does not, and shows a change in the program itself.
export function pssRollup(pid) {
  try {
    const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
    const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, "m").exec(rollup)?.[1] ?? 0);
    return {
      pss: field("Pss"),
      anon: field("Pss_Anon"),
      file: field("Pss_File"),
      shmem: field("Pss_Shmem"),
      private: field("Private_Clean") + field("Private_Dirty"),
    };
  } catch {
    return { pss: 0, anon: 0, file: 0, shmem: 0, private: 0 };
  }
}

const glLibrary = /\/(dri\/|libgallium|libLLVM|libGL|libEGL|libgbm|libglapi|libvulkan|libdrm)/;
const webLibrary = /\/(libwebkit|libjavascriptcore)/;
// WebKit links the flite speech synthesiser, whose voices are large relocated tables.
const speechLibrary = /\/libflite/;

// The kind of memory a mapping holds, told from its permissions and what backs it. Anonymous
// memory cannot be told apart any further from outside: the JavaScript heap, WebKit's malloc,
// Mesa's software rasteriser buffers and decoded images all live there.
function mappingKind(permissions, path) {
  if (path === "") return "anonymous (JS heap, malloc, Mesa buffers, decoded images)";
  if (path === "[heap]") return "brk heap (malloc)";
  if (path.startsWith("[stack")) return "stacks";
  if (path.startsWith("[")) return `kernel ${path}`;
  if (/^\/(memfd:|dev\/shm|SYSV)/.test(path)) return "shared memory (memfd, SysV: frames, IPC)";
  if (path.startsWith("/dev/dri")) return "GPU device";
  const executable = permissions.includes("x");
  if (glLibrary.test(path)) return executable ? "GL/Mesa code" : "GL/Mesa data";
  if (webLibrary.test(path)) return executable ? "WebKit/JSC code" : "WebKit/JSC data";
  if (speechLibrary.test(path)) return "flite speech voices (linked by WebKit)";
  if (/\.(ttf|otf|ttc|woff2?)$/.test(path)) return "fonts";
  return executable ? "other code (file r-x)" : "other file data";
}

// PSS of one process in KiB, grouped by mapping kind, largest first.
export function pssByKind(pid) {
  let text;
  try {
    text = readFileSync(`/proc/${pid}/smaps`, "utf8");
  } catch {
    return [];
  }
  const byKind = new Map();
  let kind = "";
  for (const line of text.split("\n")) {
    const header = /^[0-9a-f]+-[0-9a-f]+ (\S+) \S+ \S+ \S+\s*(.*)$/.exec(line);
    if (header !== null) {
      kind = mappingKind(header[1], header[2].replace(/ \(deleted\)$/, ""));
      continue;
    }
    const pss = /^Pss:\s+(\d+) kB/.exec(line);
    if (pss !== null) byKind.set(kind, (byKind.get(kind) ?? 0) + Number(pss[1]));
  }
  return [...byKind].sort((a, b) => b[1] - a[1]);
}
