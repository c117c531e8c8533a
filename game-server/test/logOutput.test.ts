import fc from "fast-check";
import { afterEach, describe, expect, it, vi } from "vitest";
import { clipped } from "../src/clipped";
import { lineCharacters, timedLog } from "../src/log";
import { createLogOutput, type OutputSink } from "../src/logOutput";

afterEach(() => {
  vi.useRealTimers();
});

// What a sink does with one write: take so many bytes of it (all by default), say it has no room
// (EAGAIN), fail with an error, or hold it until the test lets it go.
type Outcome = { takes?: number } | { fails: string } | "held";

const settings = { heldBytes: 4096, chunkBytes: 1024, windowMs: 10_000, failedRestMs: 1000, fullRestMs: 20 };

// A sink that does what the test says of each write, and keeps the bytes it took.
function scriptedSink() {
  let next: (chunk: Buffer) => Outcome = () => ({});
  const taken: Buffer[] = [];
  let writes = 0;
  const heldWrites: (() => void)[] = [];
  const sink: OutputSink = (chunk, done) => {
    writes += 1;
    const outcome = next(chunk);
    const settle = () => {
      if (outcome === "held") throw new Error("A held write is settled by the sink's next outcome.");
      if ("fails" in outcome) {
        done(Object.assign(new Error(outcome.fails), { code: outcome.fails }), 0);
        return;
      }
      const count = Math.min(chunk.length, outcome.takes ?? chunk.length);
      taken.push(Buffer.from(chunk.subarray(0, count)));
      done(null, count);
    };
    if (outcome === "held") heldWrites.push(() => sink(chunk, done));
    else queueMicrotask(settle);
  };
  return {
    sink,
    behave(what: (chunk: Buffer) => Outcome): void {
      next = what;
    },
    // Lets the held writes go, to be done as the sink now behaves.
    release(): void {
      for (const write of heldWrites.splice(0)) {
        writes -= 1;
        write();
      }
    },
    takenLines: () => Buffer.concat(taken).toString().split("\n").slice(0, -1),
    writes: () => writes,
  };
}

const line = (index: number) => `line ${String(index).padStart(5, "0")} ${"x".repeat(80)}`;
const notePattern = /^\S+ (\d+) lines of the log dropped since \S+: (its output took them more slowly than they came|writing it failed \(\w+\))$/;
const droppedIn = (lines: string[]) => lines.map((text) => Number(notePattern.exec(text)?.[1] ?? 0)).reduce((sum, count) => sum + count, 0);

async function passTime(milliseconds: number): Promise<void> {
  await vi.advanceTimersByTimeAsync(milliseconds);
}

describe("the log's output", () => {
  it("holds no more than its bound while its sink takes nothing, then writes what it held in order and says how many lines it dropped", async () => {
    vi.useFakeTimers();
    const sink = scriptedSink();
    const output = createLogOutput({ sink: sink.sink, clock: Date.now, ...settings });
    sink.behave(() => "held");

    for (let index = 0; index < 1000; index += 1) output.write(line(index));
    await passTime(60_000);
    sink.behave(() => ({}));
    sink.release();
    await passTime(0);
    output.write(line(1000));
    await passTime(0);

    const lines = sink.takenLines();
    const kept = lines.filter((text) => text.startsWith("line "));
    const heldAtMost = Math.floor(settings.heldBytes / Buffer.byteLength(`${line(0)}\n`));
    // The lines held, and the one at the sink when it stopped.
    expect(kept.length - 1).toBeLessThanOrEqual(heldAtMost + 1);
    expect(kept).toEqual([...Array.from({ length: kept.length - 1 }, (_, index) => line(index)), line(1000)]);
    expect(lines.filter((text) => notePattern.test(text))).toEqual([
      expect.stringMatching(new RegExp(`^\\S+ ${1000 - kept.length + 1} lines of the log dropped since \\S+: its output took them more slowly than they came$`)),
    ]);
  });

  it.each([
    { label: "a full disk", code: "ENOSPC" },
    { label: "a reader that has gone", code: "EPIPE" },
  ])("goes on past $label, trying it again a second later at the soonest, and says what it dropped once it takes lines again", async ({ code }) => {
    vi.useFakeTimers();
    const sink = scriptedSink();
    const output = createLogOutput({ sink: sink.sink, clock: Date.now, ...settings });
    sink.behave(() => ({ fails: code }));

    for (let second = 0; second < 30; second += 1) {
      for (let index = 0; index < 100; index += 1) output.write(line(second * 100 + index));
      await passTime(1000);
    }
    const tries = sink.writes();
    sink.behave(() => ({}));
    await passTime(1000);
    output.write("after");
    await passTime(0);

    expect(tries).toBeLessThanOrEqual(31);
    const lines = sink.takenLines();
    expect(lines.at(-1)).toBe("after");
    const notes = lines.filter((text) => notePattern.test(text));
    expect(notes).toHaveLength(1);
    expect(notes[0]).toMatch(new RegExp(`: writing it failed \\(${code}\\)$`));
    expect(droppedIn(lines) + lines.filter((text) => text.startsWith("line ")).length).toBe(3000);
  });

  it("keeps a chunk its sink had no room for and writes it whole once there is room, and the rest of one taken in part", async () => {
    vi.useFakeTimers();
    const sink = scriptedSink();
    const output = createLogOutput({ sink: sink.sink, clock: Date.now, ...settings });
    let full = 3;
    sink.behave(() => (full-- > 0 ? { fails: "EAGAIN" } : { takes: 7 }));

    for (let index = 0; index < 30; index += 1) output.write(line(index));
    await passTime(5000);

    expect(sink.takenLines()).toEqual(Array.from({ length: 30 }, (_, index) => line(index)));
  });

  it("says its drops at most once a window while its sink stays slower than the lines come, and counts every line it did not write", async () => {
    vi.useFakeTimers();
    const sink = scriptedSink();
    const output = createLogOutput({ sink: sink.sink, clock: Date.now, ...settings });
    sink.behave(() => "held");

    let written = 0;
    for (let tick = 0; tick < 600; tick += 1) {
      for (let index = 0; index < 20; index += 1) output.write(line((written += 1)));
      if (tick % 2 === 0) {
        sink.behave(() => ({}));
        sink.release();
        sink.behave(() => "held");
      }
      await passTime(50);
    }
    sink.behave(() => ({}));
    sink.release();
    await passTime(10_000);

    const lines = sink.takenLines();
    const notes = lines.filter((text) => notePattern.test(text));
    expect(notes.length).toBeGreaterThanOrEqual(2);
    expect(notes.length).toBeLessThanOrEqual(1 + (600 * 50) / settings.windowMs + 1);
    expect(droppedIn(lines) + lines.filter((text) => text.startsWith("line ")).length).toBe(written);
  });

  it("writes every line whole, or drops and counts it, whatever its sink takes, refuses or fails", async () => {
    vi.useFakeTimers();
    const outcome = fc.oneof(
      fc.constant<Outcome>({}),
      fc.integer({ min: 0, max: 300 }).map<Outcome>((takes) => ({ takes })),
      fc.constantFrom<Outcome>({ fails: "EAGAIN" }, { fails: "ENOSPC" }, { fails: "EPIPE" }, "held"),
    );
    const step = fc.record({ lines: fc.integer({ min: 0, max: 40 }), length: fc.integer({ min: 1, max: 400 }), outcomes: fc.array(outcome, { maxLength: 8 }), pause: fc.integer({ min: 0, max: 3000 }) });
    await fc.assert(
      fc.asyncProperty(fc.array(step, { maxLength: 30 }), async (steps) => {
        const sink = scriptedSink();
        const output = createLogOutput({ sink: sink.sink, clock: Date.now, ...settings });
        const sent: string[] = [];
        for (const { lines, length, outcomes, pause } of steps) {
          const planned = [...outcomes];
          sink.behave(() => planned.shift() ?? {});
          for (let index = 0; index < lines; index += 1) {
            const text = `line ${sent.length} ${"é".repeat(length)}`;
            sent.push(text);
            output.write(text);
          }
          await passTime(pause);
          sink.release();
        }
        sink.behave(() => ({}));
        sink.release();
        await passTime(settings.windowMs + settings.failedRestMs);

        const lines = sink.takenLines();
        const whole = lines.filter((text) => sent.includes(text));
        const cut = lines.filter((text) => !sent.includes(text) && !notePattern.test(text));
        expect(whole).toEqual(sent.filter((text) => whole.includes(text)));
        // A line cut short by a failed write, maybe inside a character: one of those sent, or a
        // note (its time first) said again later.
        for (const text of cut.map((part) => part.replace(/\uFFFD+$/, ""))) {
          expect(/^\d/.test(text) || sent.some((full) => full.startsWith(text))).toBe(true);
        }
        expect(whole.length + droppedIn(lines)).toBe(sent.length);
      }),
      {
        numRuns: 500,
        // A line taken but for its line end, and then no line more.
        examples: [[[{ lines: 5, length: 2, outcomes: [{ takes: 12 }, { takes: 34 }, { takes: 13 }, { fails: "ENOSPC" }], pause: 0 }]]],
      },
    );
  });

  it("says the lines it dropped and has not said yet when the server stops", async () => {
    vi.useFakeTimers();
    const sink = scriptedSink();
    const output = createLogOutput({ sink: sink.sink, clock: Date.now, ...settings });
    for (let round = 0; round < 2; round += 1) {
      sink.behave(() => "held");
      for (let index = 0; index < 100; index += 1) output.write(line(round * 100 + index));
      sink.behave(() => ({}));
      sink.release();
      await passTime(1000);
    }

    void output.drained(1000);
    await passTime(0);

    const lines = sink.takenLines();
    expect(lines.filter((text) => notePattern.test(text))).toHaveLength(2);
    expect(droppedIn(lines) + lines.filter((text) => text.startsWith("line ")).length).toBe(200);
  });

  it("lets a stopping server wait for its last lines, and no longer than its time on a sink that takes none", async () => {
    vi.useFakeTimers();
    const sink = scriptedSink();
    const output = createLogOutput({ sink: sink.sink, clock: Date.now, ...settings });
    sink.behave(() => "held");
    output.write("last");
    let drained = false;
    void output.drained(1000).then(() => (drained = true));

    await passTime(999);
    expect(drained).toBe(false);
    sink.behave(() => ({}));
    sink.release();
    await passTime(0);
    expect([drained, sink.takenLines()]).toEqual([true, ["last"]]);

    sink.behave(() => "held");
    output.write("never");
    void output.drained(1000).then(() => (drained = false));
    await passTime(1000);
    expect(drained).toBe(false);
  });
});

describe("the log's output as the process ends", () => {
  // What the process writes at once: a write takes so many bytes, or throws.
  type Step = number | "EAGAIN" | "ENOSPC";
  function writesNow(steps: Step[]) {
    const taken: Buffer[] = [];
    let tries = 0;
    const writeNow = (chunk: Buffer) => {
      const step = steps[Math.min(tries, steps.length - 1)] ?? chunk.length;
      tries += 1;
      if (typeof step === "string") throw Object.assign(new Error(step), { code: step });
      const count = Math.min(step, chunk.length);
      taken.push(Buffer.from(chunk.subarray(0, count)));
      return count;
    };
    return { writeNow, text: () => Buffer.concat(taken).toString(), tries: () => tries };
  }

  // A sink that has taken nothing yet: one line at it, the rest held, some past the bound dropped.
  function heldOutput() {
    const sink = scriptedSink();
    sink.behave(() => "held");
    const output = createLogOutput({ sink: sink.sink, clock: Date.now, ...settings });
    for (let index = 0; index < 60; index += 1) output.write(line(index));
    return output;
  }

  it.each<{ label: string; steps: Step[] }>([
    { label: "taken whole", steps: [1_000_000] },
    { label: "taken a little at a time, with no room at times", steps: [100, "EAGAIN", 7, "EAGAIN", "EAGAIN", 1000, 1_000_000] },
  ])("writes every line it holds, after the count of those it dropped: $label", ({ steps }) => {
    const now = writesNow(steps);

    heldOutput().flushNow(now.writeNow, 1000);

    const lines = now.text().split("\n").slice(0, -1);
    const [note = "", ...rest] = lines;
    const held = rest.map((text) => Number(/^line (\d+) /.exec(text)?.[1]));
    expect(held).toEqual(Array.from({ length: held.length }, (_, index) => index + 1));
    expect(Number(notePattern.exec(note)?.[1])).toBe(60 - 1 - held.length);
  });

  it.each<{ label: string; steps: Step[]; tries: number }>([
    { label: "fails", steps: ["ENOSPC"], tries: 1 },
    { label: "never has room", steps: ["EAGAIN"], tries: 4 },
  ])("gives up on an output that $label, and does not wait past its time", ({ steps, tries }) => {
    const now = writesNow(steps);

    heldOutput().flushNow(now.writeNow, 30);

    expect([now.text(), now.tries()]).toEqual(["", tries]);
  });
});

describe("a line of the log", () => {
  it.each([
    { label: "a short text", text: "GET /v1/rooms/me", limit: 200, shown: "GET /v1/rooms/me" },
    { label: "a long request target", text: `/${"a".repeat(16_383)}`, limit: 200, shown: `/${"a".repeat(199)}… (16384 characters)` },
    { label: "a character of two code units at the cut", text: `${"a".repeat(199)}😀${"b".repeat(100)}`, limit: 200, shown: `${"a".repeat(199)}… (301 characters)` },
  ])("shows $label cut at its bound, with its length", ({ text, limit, shown }) => {
    expect(clipped(text, limit)).toBe(shown);
  });

  const at = Date.UTC(2030, 0, 2, 3, 4, 5, 6);
  const logged = (text: string) => {
    const written: string[] = [];
    timedLog({ write: (line) => written.push(line), drained: () => Promise.resolve(), flushNow: () => undefined }, () => at)(text);
    return written;
  };

  it("is its time and its text, cut so that the whole line is within its bound whatever its caller put in it", () => {
    const text = `GET ${"a".repeat(16_000)} failed: ${"b".repeat(1000)}`;

    const [line = ""] = logged(text);

    const suffix = `… (${text.length} characters)`;
    expect(line).toBe(`2030-01-02T03:04:05.006Z GET ${"a".repeat(lineCharacters - 29 - suffix.length)}${suffix}`);
    expect(line).toHaveLength(lineCharacters);
  });

  it.each([
    { label: "line breaks", text: "POST /v1/x failed: Error: a\nb\r\n2030-01-01T00:00:00.000Z forged", shown: "POST /v1/x failed: Error: a\\nb\\r\\n2030-01-01T00:00:00.000Z forged" },
    { label: "a terminal's escape sequence", text: "joined \u001b[2Jname\u0000", shown: "joined \\x1b[2Jname\\x00" },
    { label: "a tab, a C1 control and a line separator", text: "a\tb\u0085c\u2028d", shown: "a\\tb\\x85c\\u2028d" },
    { label: "Korean text", text: "연결이 끊겼어요", shown: "연결이 끊겼어요" },
  ])("stays one line, whatever its text holds: $label", ({ text, shown }) => {
    expect(logged(text)).toEqual([`2030-01-02T03:04:05.006Z ${shown}`]);
  });
});
