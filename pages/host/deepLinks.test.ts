import { describe, expect, it, vi } from "vitest";
import { getCurrentDeepLinks, onDeepLinkUrls, subscribeDeepLinks } from "./deepLinks";
import { useFakeHost } from "./testing/useFakeHost";

const installFakeHost = useFakeHost();
const startLink = "pebblewick://join/q7Zk_3-Lm9Wx2Rv5Tn8Yp4Hs6Jd1Fg0Ba-Ce_Ui7Oo9";
const laterLink = "pebblewick://join/Ab_3-Lm9Wx2Rv5Tn8Yp4Hs6Jd1Fg0Ba-Ce_Ui7Oo9q7Z";

describe("deep links outside the host", () => {
  it("reads none and subscribes nothing", async () => {
    await expect(getCurrentDeepLinks()).resolves.toBeNull();
    const onUrl = vi.fn();
    const unsubscribe = await subscribeDeepLinks(onUrl);
    await expect(unsubscribe()).resolves.toBeUndefined();
    await (await onDeepLinkUrls(onUrl))();
    expect(onUrl).not.toHaveBeenCalled();
  });
});

describe("deep links inside the host", () => {
  it.each([[null], [[]], [[startLink]]])("reads the start-up list %j", async (answer) => {
    const fake = installFakeHost();
    fake.answer("plugin:deep-link|get_current", () => answer);
    await expect(getCurrentDeepLinks()).resolves.toEqual(answer);
  });

  it.each([["x"], [[1]], [{}]])("refuses the start-up answer %j", async (answer) => {
    const fake = installFakeHost();
    fake.answer("plugin:deep-link|get_current", () => answer);
    await expect(getCurrentDeepLinks()).rejects.toThrow("시작 링크를 확인하지 못했습니다.");
  });

  it("hands on lists of texts only", async () => {
    const fake = installFakeHost();
    const handler = vi.fn();
    const unsubscribe = await onDeepLinkUrls(handler);
    for (const payload of [[startLink], startLink, [1], null, [startLink, laterLink]]) {
      fake.emit("deep-link://new-url", payload);
    }
    expect(handler.mock.calls).toEqual([[[startLink]], [[startLink, laterLink]]]);
    await unsubscribe();
    expect(fake.listenerCount("deep-link://new-url")).toBe(0);
  });
});

describe("subscribeDeepLinks", () => {
  it("delivers the start-up links, then each later one", async () => {
    const fake = installFakeHost();
    fake.answer("plugin:deep-link|get_current", () => [startLink]);
    const onUrl = vi.fn();

    const unsubscribe = await subscribeDeepLinks(onUrl);
    fake.emit("deep-link://new-url", [laterLink]);

    expect(onUrl.mock.calls).toEqual([[startLink], [laterLink]]);
    await unsubscribe();
    fake.emit("deep-link://new-url", [startLink]);
    expect(onUrl).toHaveBeenCalledTimes(2);
  });

  it("delivers a start-up link once when its event comes before the start-up answer", async () => {
    const fake = installFakeHost();
    fake.answer("plugin:deep-link|get_current", () => [startLink]);
    const onUrl = vi.fn();
    fake.hold();

    const subscribed = subscribeDeepLinks(onUrl);
    await vi.waitFor(() => expect(fake.calls()).toHaveLength(1));
    fake.emit("deep-link://new-url", [startLink]);
    fake.release();
    await subscribed;

    expect(onUrl.mock.calls).toEqual([[startLink]]);
  });

  it("treats a null start-up answer as no links", async () => {
    const fake = installFakeHost();
    fake.answer("plugin:deep-link|get_current", () => null);
    const onUrl = vi.fn();
    await subscribeDeepLinks(onUrl);
    expect(onUrl).not.toHaveBeenCalled();
  });

  it("stops listening and passes the failure on when the start-up read fails", async () => {
    const fake = installFakeHost();
    fake.refuse("plugin:deep-link|get_current", "Command plugin:deep-link|get_current not allowed");
    await expect(subscribeDeepLinks(vi.fn())).rejects.toBe("Command plugin:deep-link|get_current not allowed");
    expect(fake.listenerCount("deep-link://new-url")).toBe(0);
  });
});
