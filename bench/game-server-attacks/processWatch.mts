import { readdirSync, readFileSync } from "node:fs";

const sampleEveryMs = 250;

// A process's memory and open descriptors, sampled from /proc until it ends or the watch stops.
// VmHWM is the kernel's own peak of the resident set, so no peak between samples is missed.
export function watchProcess(pid: number) {
  let residentMiB = 0;
  let peakMiB = 0;
  let peakDescriptors = 0;
  const kibOf = (status: string, field: string) => Number(new RegExp(`^${field}:\\s+(\\d+) kB`, "m").exec(status)?.[1] ?? 0);
  const sample = () => {
    try {
      const status = readFileSync(`/proc/${pid}/status`, "utf8");
      residentMiB = kibOf(status, "VmRSS") / 1024;
      peakMiB = Math.max(peakMiB, kibOf(status, "VmHWM") / 1024);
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
