type Waiting = { promise: Promise<void>; resolve: () => void; reject: (error: unknown) => void };

function waiting(): Waiting {
  let resolve = () => {};
  let reject: (error: unknown) => void = () => {};
  const promise = new Promise<void>((resolveWith, rejectWith) => {
    resolve = resolveWith;
    reject = rejectWith;
  });
  return { promise, resolve, reject };
}

// Group commit: `sync` brings every commit made before it began to the disk. Run one sync for
// each commit and a flood of registrations queues thousands of them in libuv's few threads, each
// registration waiting behind all the others; so one sync runs at a time, and the commits made
// while it runs wait together for the next, which begins once it ends. Each caller settles with
// the first sync that began after its call, and shares that sync's failure.
export function groupedSyncs(sync: () => Promise<void>): () => Promise<void> {
  let syncing = false;
  let next: Waiting | undefined;

  function begin(): Promise<void> {
    syncing = true;
    // A `sync` that throws fails its group as one that rejects does, rather than leaving every
    // later caller waiting for good.
    const done = new Promise<void>((resolve) => resolve(sync()));
    done.then(ended, ended);
    return done;
  }

  function ended(): void {
    syncing = false;
    const group = next;
    next = undefined;
    if (group !== undefined) begin().then(group.resolve, group.reject);
  }

  return () => {
    if (!syncing) return begin();
    next ??= waiting();
    return next.promise;
  };
}
