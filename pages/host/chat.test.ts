import { describe, expect, it, vi } from "vitest";
import {
  CHAT_DRAFT_EVENT,
  CHAT_OPENED_EVENT,
  CHAT_REQUEST_EVENT,
  closeChatEditor,
  onChatDraft,
  onChatOpened,
  onChatRequest,
  openChatEditor,
  updateChatDraft,
} from "./chat";
import { HostRequiredError } from "./bridge";
import { useFakeHost } from "./testing/useFakeHost";

const installFakeHost = useFakeHost();

describe("chat host calls outside the host", () => {
  it("subscribe nothing, open nothing and refuse the chat page's calls", async () => {
    const unsubscribe = await onChatDraft(vi.fn());
    await unsubscribe();
    await expect(onChatRequest(vi.fn())).resolves.toBeTypeOf("function");
    await expect(openChatEditor({ x: 1, y: 1 }, { width: 2, height: 2 })).resolves.toBeUndefined();
    await expect(updateChatDraft("a", "")).rejects.toBeInstanceOf(HostRequiredError);
    await expect(closeChatEditor()).rejects.toBeInstanceOf(HostRequiredError);
  });
});

describe("chat host calls inside the host", () => {
  it("opens at the point as fractions of the world and rejects with the code", async () => {
    const fake = installFakeHost();
    fake.answer("chat_open", () => null);
    await openChatEditor({ x: 320, y: 180 }, { width: 1280, height: 720 });
    expect(fake.calls()).toEqual([{ command: "chat_open", args: { x: 0.25, y: 0.25 } }]);
    fake.refuse("chat_open", "CHAT_UNAVAILABLE");
    await expect(openChatEditor({ x: 0, y: 0 }, { width: 1, height: 1 })).rejects.toBe("CHAT_UNAVAILABLE");
  });

  it("passes the draft and the close on to the host", async () => {
    const fake = installFakeHost();
    fake.answer("chat_update", () => null);
    fake.answer("chat_close", () => null);
    await updateChatDraft("지금", "아까");
    await closeChatEditor();
    expect(fake.calls()).toEqual([
      { command: "chat_update", args: { current: "지금", previous: "아까" } },
      { command: "chat_close", args: {} },
    ]);
  });

  it("hands on only drafts of exactly two lines of at most 50 units", async () => {
    const fake = installFakeHost();
    const handler = vi.fn();
    await onChatDraft(handler);
    const payloads: unknown[] = [
      ["지금", "아까"],
      ["", ""],
      ["a".repeat(50), "😀".repeat(25)],
      ["a".repeat(51), ""],
      ["a"],
      ["a", "b", "c"],
      ["a", 1],
      { current: "a", previous: "b" },
      null,
    ];
    for (const payload of payloads) fake.emit(CHAT_DRAFT_EVENT, payload);
    expect(handler.mock.calls).toEqual([
      ["지금", "아까"],
      ["", ""],
      ["a".repeat(50), "😀".repeat(25)],
    ]);
  });

  it("calls the request and opened handlers on their events until unsubscribed", async () => {
    const fake = installFakeHost();
    const requested = vi.fn();
    const opened = vi.fn();
    const stopRequests = await onChatRequest(requested);
    await onChatOpened(opened);
    fake.emit(CHAT_REQUEST_EVENT, null);
    fake.emit(CHAT_OPENED_EVENT, null);
    await stopRequests();
    fake.emit(CHAT_REQUEST_EVENT, null);
    expect(requested).toHaveBeenCalledTimes(1);
    expect(opened).toHaveBeenCalledTimes(1);
  });
});
