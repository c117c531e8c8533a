import { describe, expect, it } from "vitest";
import { z } from "zod";
import { HostRequiredError, invoke, listen, listenParsed, readOr } from "./bridge";
import { isInsideHost } from "./hostGlobal";
import { useFakeHost } from "./testing/useFakeHost";

const installFakeHost = useFakeHost();

describe("outside the host", () => {
  it("knows it is outside", () => {
    expect(isInsideHost()).toBe(false);
  });

  it("answers reads with their fixed default", async () => {
    await expect(readOr("focus_read", false)).resolves.toBe(false);
  });

  it("subscribes nothing and resolves to an unsubscribe that does nothing", async () => {
    const unsubscribe = await listen("app-closing", () => {
      throw new Error("never delivered");
    });
    await expect(unsubscribe()).resolves.toBeUndefined();
  });

  it("fails calls that must reach the host with a host-required error", async () => {
    const failure = invoke("app_request_exit", { confirmed: false });
    await expect(failure).rejects.toBeInstanceOf(HostRequiredError);
    await expect(failure).rejects.toThrow(/호스트/);
  });
});

describe("inside the host", () => {
  it("resolves with the command's result and passes the arguments", async () => {
    const fake = installFakeHost();
    fake.answer("overlay_place", (args) => [args["x"], args["y"]]);

    await expect(invoke("overlay_place", { playerId: "p1", x: 1, y: 2 })).resolves.toEqual([1, 2]);
    expect(fake.calls()).toEqual([{ command: "overlay_place", args: { playerId: "p1", x: 1, y: 2 } }]);
  });

  it.each([
    { label: "an ErrorCode", command: "local_start", rejection: "PLAY_UNAVAILABLE" },
    { label: "a bridge refusal", command: "local_start", rejection: "Command local_start not allowed by ACL" },
  ])("rejects with $label as the bare text", async ({ command, rejection }) => {
    const fake = installFakeHost();
    fake.refuse(command, rejection);
    await expect(invoke(command)).rejects.toBe(rejection);
  });

  it("asks the host for reads instead of answering the default", async () => {
    const fake = installFakeHost();
    fake.answer("focus_read", () => true);
    await expect(readOr("focus_read", false)).resolves.toBe(true);
  });

  it("delivers events until unsubscribed", async () => {
    const fake = installFakeHost();
    const received: unknown[] = [];
    const unsubscribe = await listen("local-reset", (payload) => received.push(payload));

    fake.emit("local-reset", true);
    await unsubscribe();
    fake.emit("local-reset", false);

    expect(received).toEqual([true]);
    expect(fake.listenerCount("local-reset")).toBe(0);
  });

  it.each([
    { label: "the expected shape", payload: ["KeyW", true], delivered: [["KeyW", true]] },
    { label: "a wrong element type", payload: ["KeyW", "true"], delivered: [] },
    { label: "an extra element", payload: ["KeyW", true, 1], delivered: [] },
    { label: "no payload", payload: null, delivered: [] },
  ])("passes on only payloads of the exact shape: $label", async ({ payload, delivered }) => {
    const fake = installFakeHost();
    const received: unknown[] = [];
    await listenParsed("local-key", z.tuple([z.string(), z.boolean()]), (key) => received.push(key));

    fake.emit("local-key", payload);

    expect(received).toEqual(delivered);
  });

  it("lets a test decide when held answers arrive", async () => {
    const fake = installFakeHost();
    fake.answer("credential_read", () => "secret");
    fake.hold();
    const order: string[] = [];
    const first = invoke("credential_read").then(() => order.push("first"));
    const second = invoke("credential_read").then(() => order.push("second"));

    await Promise.resolve();
    expect(order).toEqual([]);
    fake.release();
    await Promise.all([first, second]);

    expect(order).toEqual(["first", "second"]);
  });
});
