import { describe, expect, it, vi } from "vitest";
import { exitApp, onAppClosing, onAppConfirmExit, requestAppExit } from "./appExit";
import { HostRequiredError } from "./bridge";
import { useFakeHost } from "./testing/useFakeHost";

const installFakeHost = useFakeHost();

describe("exit calls outside the host", () => {
  it("subscribe nothing, leave exitApp idle and fail a request for want of the host", async () => {
    for (const subscribe of [onAppClosing, onAppConfirmExit]) {
      const unsubscribe = await subscribe(vi.fn());
      await expect(unsubscribe()).resolves.toBeUndefined();
    }
    await expect(exitApp()).resolves.toBeUndefined();
    await expect(requestAppExit(false)).rejects.toBeInstanceOf(HostRequiredError);
  });
});

describe("exit calls inside the host", () => {
  it("request the exit with the confirmation flag and pass a refusal on as its code", async () => {
    const fake = installFakeHost();
    fake.answer("app_request_exit", () => null);
    await requestAppExit(false);
    await requestAppExit(true);
    expect(fake.calls().map((call) => call.args)).toEqual([{ confirmed: false }, { confirmed: true }]);
    fake.refuse("app_request_exit", "EXIT_REQUEST_FAILED");
    await expect(requestAppExit(false)).rejects.toBe("EXIT_REQUEST_FAILED");
  });

  it("ends the application through app_exit", async () => {
    const fake = installFakeHost();
    fake.answer("app_exit", () => null);
    await exitApp();
    expect(fake.calls()).toEqual([{ command: "app_exit", args: {} }]);
    fake.refuse("app_exit", "MAIN_ONLY");
    await expect(exitApp()).rejects.toBe("MAIN_ONLY");
  });

  it.each([
    { event: "app-closing", subscribe: onAppClosing },
    { event: "app-confirm-exit", subscribe: onAppConfirmExit },
  ])("$event: calls the handler for a null payload only, until unsubscribed", async ({ event, subscribe }) => {
    const fake = installFakeHost();
    const handler = vi.fn();
    const unsubscribe = await subscribe(handler);
    for (const payload of [null, undefined, {}, true, null]) fake.emit(event, payload);
    expect(handler).toHaveBeenCalledTimes(2);
    expect(handler.mock.calls).toEqual([[], []]);
    await unsubscribe();
    fake.emit(event, null);
    expect(handler).toHaveBeenCalledTimes(2);
  });
});
