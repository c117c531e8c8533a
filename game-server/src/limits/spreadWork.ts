type Job = () => void;

// One key's jobs in the order they came: each is let go as it is taken, so that what it holds (a
// socket, a request) is not kept until the work is all done.
type Waiting = { job: Job; next: Waiting | undefined };
type Queue = { first: Waiting; last: Waiting };

// Work that may come by the thousand at once (connections ending together, say), done a share at
// each turn of the loop, so that the rooms' ticks take their turns in between. A share is one job
// at least. A job whose work goes on in promises is timed with them when `settled` is given: it
// is awaited after each job, before the time is read.
//
// Jobs are taken in turn from each key (a client's address), a job at a time, so that one
// address's thousands delay another's single job (a member's comeback upgrade) by a job each, not
// by all of them. No key's jobs are bounded: each is what lets a connection go (its end reaching
// its listeners, its upgrade answered, its body read), and one dropped would hold its connection
// for good. Each belongs to a connection the caps count, or to one that just closed, whose end
// cost the loop more to read than its job costs to run.
export function createSpreadWork(shareMs = 5, now: () => number = () => performance.now(), settled?: () => Promise<void>) {
  // A Map keeps its keys in the order they were set: a key whose job is taken goes last.
  const queues = new Map<string, Queue>();
  let turn: NodeJS.Immediate | undefined;
  // A finish cuts short the share under way, which may be waiting on its promises.
  let shares = 0;

  function take(): Job | undefined {
    const next = queues.entries().next();
    if (next.done === true) return undefined;
    const [key, queue] = next.value;
    queues.delete(key);
    const { job, next: after } = queue.first;
    if (after === undefined) return job;
    queue.first = after;
    queues.set(key, queue);
    return job;
  }

  async function runShare(): Promise<void> {
    const share = shares;
    const until = now() + shareMs;
    for (let job = take(); job !== undefined; job = take()) {
      job();
      if (settled !== undefined) await settled();
      if (share !== shares) return;
      if (now() >= until) break;
    }
    turn = queues.size > 0 ? setImmediate(() => void runShare()) : undefined;
  }

  return {
    // `key` names whose work it is; work with none given shares one key.
    add(job: Job, key = ""): void {
      const waiting: Waiting = { job, next: undefined };
      const queue = queues.get(key);
      if (queue === undefined) queues.set(key, { first: waiting, last: waiting });
      else {
        queue.last.next = waiting;
        queue.last = waiting;
      }
      turn ??= setImmediate(() => void runShare());
    },
    // Runs what is left at once, as the server closes.
    finish(): void {
      shares += 1;
      clearImmediate(turn);
      turn = undefined;
      for (let job = take(); job !== undefined; job = take()) job();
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
