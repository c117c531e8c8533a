// Work that may come by the thousand at once (connections ending together, say), done a share at
// each turn of the loop, so that the rooms' ticks take their turns in between. A share is one job
// at least. A job whose work goes on in promises is timed with them when `settled` is given: it
// is awaited after each job, before the time is read.
export function createSpreadWork(shareMs = 5, now: () => number = () => performance.now(), settled?: () => Promise<void>) {
  let jobs: (() => void)[] = [];
  let done = 0;
  let turn: NodeJS.Immediate | undefined;

  async function runShare(): Promise<void> {
    const until = now() + shareMs;
    while (done < jobs.length) {
      const job = jobs[done];
      done += 1;
      job?.();
      if (settled !== undefined) await settled();
      if (now() >= until) break;
    }
    if (done < jobs.length) {
      turn = setImmediate(() => void runShare());
      return;
    }
    turn = undefined;
    jobs = [];
    done = 0;
  }

  return {
    add(job: () => void): void {
      jobs.push(job);
      turn ??= setImmediate(() => void runShare());
    },
    // Runs what is left at once, as the server closes.
    finish(): void {
      clearImmediate(turn);
      turn = undefined;
      while (done < jobs.length) {
        const job = jobs[done];
        done += 1;
        job?.();
      }
      jobs = [];
      done = 0;
    },
  };
}

// Once every promise reaction queued so far has run, and every one those queued in turn: Node
// runs a tick only when no reaction is left to run.
export async function promisesKept(): Promise<void> {
  await null;
  await new Promise<void>((resolve) => process.nextTick(resolve));
}

export type SpreadWork = Pick<ReturnType<typeof createSpreadWork>, "add" | "finish">;

// What a part that hands work on needs of it.
export type Jobs = Pick<ReturnType<typeof createSpreadWork>, "add">;
