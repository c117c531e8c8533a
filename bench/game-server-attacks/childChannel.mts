import { fork } from "node:child_process";

export type Message = { type: string; [key: string]: unknown };

// The bystander and the attackers each run in a process of their own, so that none of them
// starves another's event loop: an attacker must be able to outpace the server, and the
// bystander's snapshots must be timed by a loop that does nothing else.
export function startChild(file: URL, argument: unknown) {
  const child = fork(file, [JSON.stringify(argument)], { stdio: ["ignore", "inherit", "inherit", "ipc"] });
  const kept: Message[] = [];
  const waiting: { type: string; resolve: (message: Message) => void; reject: (error: Error) => void }[] = [];
  let failure: Error | undefined;

  const fail = (error: Error) => {
    failure ??= error;
    for (const waiter of waiting.splice(0)) waiter.reject(failure);
  };
  child.on("message", (message: Message) => {
    if (message.type === "failed") {
      fail(new Error(String(message["reason"])));
      return;
    }
    const index = waiting.findIndex((waiter) => waiter.type === message.type);
    if (index < 0) kept.push(message);
    else waiting.splice(index, 1)[0]?.resolve(message);
  });
  const exited = new Promise<void>((resolve) =>
    child.once("exit", (code, signal) => {
      fail(new Error(`The ${file.pathname.split("/").pop() ?? "child"} process ended (${String(code ?? signal)}).`));
      resolve();
    }),
  );

  // The next message of that type, whether it came already or is still to come.
  function expect(type: string): Promise<Message> {
    const index = kept.findIndex((message) => message.type === type);
    if (index >= 0) return Promise.resolve(kept.splice(index, 1)[0] as Message);
    if (failure !== undefined) return Promise.reject(failure);
    return new Promise((resolve, reject) => waiting.push({ type, resolve, reject }));
  }

  return {
    // Sends a message and waits for the child's answer of the same type.
    ask(message: Message): Promise<Message> {
      child.send(message);
      return expect(message.type);
    },
    async stop(): Promise<void> {
      if (child.exitCode === null && child.signalCode === null) child.kill("SIGKILL");
      await exited;
    },
  };
}

// The child's side: a handler for each type of message from the parent, made from the child's
// argument; what a handler returns goes back as the answer of the same type. A failure reaches the
// parent as "failed", and the child ends with its parent.
export type Handlers = Record<string, (message: Message) => unknown>;

export function serveParent<A>(handlersFor: (argument: A) => Handlers): void {
  const send = (message: Message) => void process.send?.(message);
  const handlers = handlersFor(JSON.parse(process.argv[2] ?? "null") as A);
  process.once("disconnect", () => process.exit(0));
  process.on("message", (message: Message) => {
    Promise.resolve()
      .then(() => handlers[message.type]?.(message))
      .then((answer) => send({ type: message.type, ...(answer as object | undefined) }))
      .catch((error: unknown) => send({ type: "failed", reason: error instanceof Error ? (error.stack ?? error.message) : String(error) }));
  });
}
