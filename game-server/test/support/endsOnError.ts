import { consoleLog } from "../../src/log";

// Lines a pipe takes more slowly than they come, then an error nobody catches: the process ends
// before its loop turns again.
const count = Number(process.argv[2]);
for (let index = 0; index < count; index += 1) consoleLog(`line ${index} ${"x".repeat(100)}`);
throw new Error("broken");
