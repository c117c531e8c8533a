import { readdirSync, readFileSync } from "node:fs";

const sampleEveryMs = 250;

// A process's memory and open descriptors, sampled from /proc until it ends or the watch stops.
// VmHWM is the kernel's own peak of the resident set, so no peak between samples is missed.
export function watchProcess(pid: number) {
  let residentMiB = 0;
  let peakMiB = 0;
  let peakDescriptors = 0;
  // MiB; a process that is ending has no memory fields left, and its last samples stand.
  const mibOf = (status: string, field: string) => {
    const kib = new RegExp(`^${field}:\\s+(\\d+) kB`, "m").exec(status)?.[1];
    return kib === undefined ? undefined : Number(kib) / 1024;
  };
  const sample = () => {
    try {
      const status = readFileSync(`/proc/${pid}/status`, "utf8");
      residentMiB = mibOf(status, "VmRSS") ?? residentMiB;
      peakMiB = Math.max(peakMiB, mibOf(status, "VmHWM") ?? 0);
      peakDescriptors = Math.max(peakDescriptors, readdirSync(`/proc/${pid}/fd`).length);
    } catch {
      // The process has ended; the last samples stand.
    }
  };
  sample();
  const timer = setInterval(sample, sampleEveryMs);
  return {
    residentMiB: () => residentMiB,
    peakMiB: () => peakMiB,
    peakDescriptors: () => peakDescriptors,
    stop: () => clearInterval(timer),
  };
}
