import { Window } from "happy-dom";
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CHAT_OPENED_EVENT } from "../host/chat";
import type { FakeHost } from "../host/fakeHost";
import { useFakeHost } from "../host/testing/useFakeHost";
import { FADE_AFTER_MS } from "./chatEditor";
import { CONNECTION_LOST_TEXT, startChatPage } from "./chatPage";

const installFakeHost = useFakeHost();

const HELP_TEXT = "Enter 이전 줄 · Esc 닫기 · 50자\n입력이 없으면 8초 뒤 닫혀요.";
const pageBody = /<body>([\s\S]*)<\/body>/.exec(readFileSync(resolve(import.meta.dirname, "../chat.html"), "utf8"))?.[1];

const settle = () => new Promise((done) => setTimeout(done, 0));

// Each test has a page of its own, so no earlier page's window listeners hear its events.
let page: Window;
let document: Document;

function element<T extends HTMLElement>(selector: string): T {
  const found = document.querySelector<T>(selector);
  if (found === null) throw new Error(`no ${selector}`);
  return found;
}

async function startPage(): Promise<FakeHost> {
  const fake = installFakeHost();
  fake.answer("chat_update", () => null);
  fake.answer("chat_close", () => null);
  await startChatPage(document);
  return fake;
}

function type(text: string): void {
  const message = element<HTMLInputElement>("#message");
  message.value = text;
  message.dispatchEvent(new page.Event("input") as unknown as Event);
}

function press(key: string, init: { keyCode?: number; isComposing?: boolean } = {}): KeyboardEvent {
  const event = new page.KeyboardEvent("keydown", { key, cancelable: true, ...init }) as unknown as KeyboardEvent;
  element("#message").dispatchEvent(event);
  return event;
}

beforeEach(() => {
  page = new Window();
  document = page.document as unknown as Document;
  document.body.innerHTML = pageBody ?? "";
});
afterEach(async () => {
  await page.happyDOM.close();
});

describe("the chat page", () => {
  it("lays out the form with its exact texts", () => {
    const message = element<HTMLInputElement>("#message");
    expect(element("form").getAttribute("aria-label")).toBe("캐릭터 채팅");
    expect(message.getAttribute("aria-label")).toBe("채팅 내용 · 입력 중 바로 공유");
    expect(message.maxLength).toBe(50);
    expect(message.placeholder).toBe("입력 중 바로 공유…");
    expect(element("#status").textContent).toBe(HELP_TEXT);
  });

  it("fails without its elements and wires nothing", async () => {
    document.body.innerHTML = "<form><input id='message' /></form>";
    const fake = installFakeHost();
    await expect(startChatPage(document)).rejects.toThrow("Missing chat editor");
    expect(fake.listenerCount(CHAT_OPENED_EVENT)).toBe(0);
  });

  it("shares each edit, rolls the line over on Enter and shows the previous line", async () => {
    const fake = await startPage();
    expect(document.activeElement).toBe(element("#message"));
    type("안녕");
    const enter = press("Enter");
    expect(enter.defaultPrevented).toBe(true);
    expect(element<HTMLInputElement>("#message").value).toBe("");
    expect(element("#previous").textContent).toBe("안녕");
    expect(fake.calls().map((call) => call.args)).toEqual([
      { current: "안녕", previous: "" },
      { current: "", previous: "안녕" },
    ]);
  });

  it("has no context menu and never submits its form", async () => {
    await startPage();
    const menu = new page.MouseEvent("contextmenu", { bubbles: true, cancelable: true });
    element("#message").dispatchEvent(menu as unknown as Event);
    const submit = new page.Event("submit", { cancelable: true });
    element("form").dispatchEvent(submit as unknown as Event);
    expect(menu.defaultPrevented).toBe(true);
    expect(submit.defaultPrevented).toBe(true);
  });

  it("fades the body while the editor is faded", async () => {
    vi.useFakeTimers();
    try {
      await startPage();
      vi.advanceTimersByTime(FADE_AFTER_MS);
      expect(document.body.classList.contains("opacity-60")).toBe(true);
      type("a");
      expect(document.body.classList.contains("opacity-60")).toBe(false);
    } finally {
      vi.useRealTimers();
    }
  });

  it("leaves an Enter that commits a composition to the input method", async () => {
    const fake = await startPage();
    type("가");
    const enter = press("Enter", { keyCode: 229 });
    expect(enter.defaultPrevented).toBe(false);
    expect(fake.calls()).toHaveLength(1);
  });

  it("closes once on Escape then blur, clearing the form and telling the host", async () => {
    const fake = await startPage();
    type("bye");
    press("Escape");
    page.dispatchEvent(new page.Event("blur"));
    await settle();
    expect(fake.calls()).toEqual([
      { command: "chat_update", args: { current: "bye", previous: "" } },
      { command: "chat_update", args: { current: "", previous: "" } },
      { command: "chat_close", args: {} },
    ]);
    expect(element<HTMLInputElement>("#message").value).toBe("");
  });

  it("shows a lost connection until the next chat-opened restores the help", async () => {
    const fake = await startPage();
    fake.refuse("chat_update", "CHAT_CLOSED");
    type("x");
    await settle();
    expect(element("#status").textContent).toBe(CONNECTION_LOST_TEXT);
    fake.emit(CHAT_OPENED_EVENT, null);
    expect(element("#status").textContent).toBe(HELP_TEXT);
  });

  it("keeps quiet about a refused update once the page has closed", async () => {
    const fake = await startPage();
    fake.refuse("chat_update", "CHAT_CLOSED");
    press("Escape");
    await settle();
    expect(element("#status").textContent).toBe(HELP_TEXT);
  });
});
