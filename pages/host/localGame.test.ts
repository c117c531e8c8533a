import { afterEach, describe, expect, it, vi } from "vitest";
import { HostRequiredError } from "./bridge";
import {
  fetchLocalAvailable,
  onLocalInput,
  onLocalKey,
  onLocalPlay,
  onLocalReset,
  parseLocalCommand,
  reportOverlayReady,
  sendLocalCommand,
  startLocalPlay,
} from "./localGame";
import { useFakeHost } from "./testing/useFakeHost";

const installFakeHost = useFakeHost();

afterEach(() => {
  vi.restoreAllMocks();
});

const input = { kind: "input", seq: 4, movement: { x: 1, y: -1 }, action: "stone" } as const;

describe("outside the host", () => {
  it("reports no availability and subscribes nothing", async () => {
    await expect(fetchLocalAvailable()).resolves.toBe(false);
    await expect(reportOverlayReady(true)).resolves.toBeUndefined();
    const handler = vi.fn();
    const unsubscribe = await onLocalReset(handler);
    await expect(unsubscribe()).resolves.toBeUndefined();
  });

  it.each([
    { label: "starting play", run: () => startLocalPlay() },
    { label: "sending a command", run: () => sendLocalCommand(input) },
  ])("fails $label with the host-required error", async ({ run }) => {
    await expect(run()).rejects.toBeInstanceOf(HostRequiredError);
  });
});

describe("parseLocalCommand", () => {
  it.each([
    { label: "stop", value: "stop" },
    { label: "an input with an action", value: input },
    { label: "work with restore", value: { kind: "work", seq: 9, movement: { x: 0, y: 0 }, restore: true } },
    { label: "an unknown key", value: { kind: "play", seq: 1, movement: { x: 0, y: 0 }, note: "kept" } },
    {
      label: "restore on play, which the page does not check",
      value: { kind: "play", seq: 1, movement: { x: 0, y: 0 }, restore: false },
    },
    { label: "the largest safe seq", value: { kind: "play", seq: Number.MAX_SAFE_INTEGER, movement: { x: -1, y: 1 } } },
  ])("passes $label through as the same value", ({ value }) => {
    expect(parseLocalCommand(value)).toBe(value);
  });

  it.each([
    { label: "seq 0", value: { kind: "play", seq: 0, movement: { x: 0, y: 0 } } },
    { label: "seq 1.5", value: { kind: "play", seq: 1.5, movement: { x: 0, y: 0 } } },
    { label: "an unsafe seq", value: { kind: "play", seq: Number.MAX_SAFE_INTEGER + 1, movement: { x: 0, y: 0 } } },
    { label: "seq as a text", value: { kind: "play", seq: "1", movement: { x: 0, y: 0 } } },
    { label: "an unknown kind", value: { kind: "Play", seq: 1, movement: { x: 0, y: 0 } } },
    { label: "x 0.5", value: { kind: "input", seq: 1, movement: { x: 0.5, y: 0 } } },
    { label: "a missing movement", value: { kind: "input", seq: 1 } },
    { label: "action null", value: { kind: "input", seq: 1, movement: { x: 0, y: 0 }, action: null } },
    { label: "another text", value: "start" },
    { label: "null", value: null },
  ])("refuses $label", ({ value }) => {
    expect(() => parseLocalCommand(value)).toThrow("Invalid local command");
  });
});

describe("commands", () => {
  it("sends each command's fields as the argument object", async () => {
    const fake = installFakeHost();
    fake.answer("local_start", () => null);
    fake.answer("local_control", () => null);
    fake.answer("local_overlay_status", () => null);

    await startLocalPlay();
    await sendLocalCommand(input);
    await reportOverlayReady(false);

    expect(fake.calls()).toEqual([
      { command: "local_start", args: {} },
      { command: "local_control", args: input },
      { command: "local_overlay_status", args: { ready: false } },
    ]);
  });

  it.each([
    { label: "start", command: "local_start", code: "PLAY_UNAVAILABLE", run: () => startLocalPlay() },
    { label: "control", command: "local_control", code: "MAIN_NOT_FOCUSED", run: () => sendLocalCommand(input) },
    {
      label: "status",
      command: "local_overlay_status",
      code: "LOCAL_EVENT_FAILED",
      run: () => reportOverlayReady(true),
    },
    { label: "availability", command: "local_available", code: "MAIN_ONLY", run: () => fetchLocalAvailable() },
  ])("rejects $label with the ErrorCode", async ({ command, code, run }) => {
    const fake = installFakeHost();
    fake.refuse(command, code);
    await expect(run()).rejects.toBe(code);
  });

  it.each([
    { label: "true", answer: true, expected: true },
    { label: "false", answer: false, expected: false },
  ])("fetches availability $label", async ({ answer, expected }) => {
    const fake = installFakeHost();
    fake.answer("local_available", () => answer);
    await expect(fetchLocalAvailable()).resolves.toBe(expected);
  });

  it("refuses an availability that is not a boolean", async () => {
    const fake = installFakeHost();
    fake.answer("local_available", () => "true");
    await expect(fetchLocalAvailable()).rejects.toThrow("Invalid local status");
  });
});

describe("events", () => {
  it("hands a valid local input to the handler unchanged", async () => {
    const fake = installFakeHost();
    const handler = vi.fn();
    await onLocalInput(handler);

    fake.emit("local-input", input);
    fake.emit("local-input", "stop");

    expect(handler.mock.calls).toEqual([[input], ["stop"]]);
  });

  it.each([
    { label: "an invalid command", payload: { kind: "input", seq: 0, movement: { x: 0, y: 0 } }, throws: false },
    { label: "a handler that throws", payload: input, throws: true },
  ])("ends play with stop and logs after $label", async ({ payload, throws }) => {
    const fake = installFakeHost();
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const received: unknown[] = [];
    await onLocalInput((command) => {
      received.push(command);
      if (throws && command !== "stop") throw new Error("session failed");
    });

    fake.emit("local-input", payload);

    expect(received.at(-1)).toBe("stop");
    expect(received).toHaveLength(throws ? 2 : 1);
    expect(errors).toHaveBeenCalledWith("Invalid local input", expect.any(Error));
  });

  it("calls the play handler for every local-play", async () => {
    const fake = installFakeHost();
    const handler = vi.fn();
    await onLocalPlay(handler);
    fake.emit("local-play", null);
    expect(handler).toHaveBeenCalledTimes(1);
  });

  it.each([
    { label: "a key down", payload: ["KeyW", true], key: ["KeyW", true] },
    { label: "a key up", payload: ["Space", false], key: ["Space", false] },
    { label: "a text flag", payload: ["KeyW", "true"], key: undefined },
    { label: "three elements", payload: ["KeyW", true, 0], key: undefined },
    { label: "an object", payload: { code: "KeyW", down: true }, key: undefined },
  ])("delivers native keys or reports them invalid: $label", async ({ payload, key }) => {
    const fake = installFakeHost();
    const handler = vi.fn();
    const onError = vi.fn();
    await onLocalKey(handler, onError);

    fake.emit("local-key", payload);

    if (key === undefined) {
      expect(handler).not.toHaveBeenCalled();
      expect(onError).toHaveBeenCalledWith(new Error("Invalid native key"));
    } else {
      expect(handler).toHaveBeenCalledWith(...key);
      expect(onError).not.toHaveBeenCalled();
    }
  });

  it.each([
    { label: "true", payload: true, available: true },
    { label: "false", payload: false, available: false },
    { label: "the text true", payload: "true", available: false },
    { label: "one", payload: 1, available: false },
    { label: "null", payload: null, available: false },
  ])("reads local-reset $label as $available", async ({ payload, available }) => {
    const fake = installFakeHost();
    const handler = vi.fn();
    await onLocalReset(handler);
    fake.emit("local-reset", payload);
    expect(handler).toHaveBeenCalledWith(available);
  });
});
