// Work that may come by the thousand at once (connections ending together, say), done a share at
// each turn of the loop, so that the rooms' ticks take their turns in between. A share is one job
// at least: with no time at all, a job a turn, whose promises are then kept before the next.
export function createSpreadWork(shareMs = 5, now: () => number = () => performance.now()) {
  let jobs: (() => void)[] = [];
  let done = 0;
  let turn: NodeJS.Immediate | undefined;

  function runShare(): void {
    turn = undefined;
    const until = now() + shareMs;
    do {
      const job = jobs[done];
      done += 1;
      job?.();
    } while (done < jobs.length && now() < until);
    if (done < jobs.length) {
      turn = setImmediate(runShare);
      return;
    }
    jobs = [];
    done = 0;
  }

  return {
    add(job: () => void): void {
      jobs.push(job);
      turn ??= setImmediate(runShare);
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

// What a part that hands work on needs of it.
export type Jobs = Pick<ReturnType<typeof createSpreadWork>, "add">;
