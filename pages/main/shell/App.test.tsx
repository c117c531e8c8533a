// @vitest-environment happy-dom
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { StrictMode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FakeHost } from "../../host/fakeHost";
import { useFakeHost } from "../../host/testing/useFakeHost";
import { App } from "./App";

const installFakeHost = useFakeHost();

let logged: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  logged = vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const defaultWire = ["ArrowUp", "ArrowLeft", "ArrowDown", "ArrowRight", "KeyZ", "KeyX", "Ctrl+Shift+KeyG"];
const exitFailed = "앱을 종료하지 못했어요. 종료 버튼을 다시 눌러 주세요.";
const playFailed = "플레이를 시작하지 못했어요. 캐릭터가 보이는지 확인하고 다시 시도해 주세요.";

async function settle(): Promise<void> {
  await act(async () => {
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
}

// As the page starts it: strict mode and one query cache.
async function renderApp(): Promise<void> {
  render(
    <StrictMode>
      <QueryClientProvider client={new QueryClient()}>
        <App />
      </QueryClientProvider>
    </StrictMode>,
  );
  await settle();
}

type HostOptions = { status?: string; available?: boolean; focused?: boolean };

function hostWith({ status = "registered", available = true, focused = false }: HostOptions = {}): FakeHost {
  const fake = installFakeHost();
  fake.answer("local_available", () => available);
  fake.answer("local_controls", () => [defaultWire, status]);
  fake.answer("local_control", () => null);
  fake.answer("local_start", () => null);
  fake.answer("focus_read", () => focused);
  fake.answer("focus_set", () => null);
  fake.answer("app_request_exit", () => null);
  fake.answer("app_exit", () => null);
  // The room session's own calls: no start-up link, and invites published without trouble.
  fake.answer("plugin:deep-link|get_current", () => null);
  fake.answer("invite_publish", () => null);
  return fake;
}

function emit(fake: FakeHost, event: string, payload: unknown): void {
  act(() => fake.emit(event, payload));
}

const modeLine = (): string | null => document.getElementById("play-mode")?.textContent ?? null;
const helpLine = (): string | null => document.getElementById("play-help")?.textContent ?? null;
const playButton = (): HTMLElement => screen.getByRole("button", { name: /플레이/ });
const focusSwitch = (): HTMLElement => screen.getByRole("switch", { name: "집중 모드" });
const exitButton = (): HTMLElement => screen.getByRole("button", { name: /^종료/ });
const dialog = (): HTMLDialogElement => document.querySelector(`dialog[aria-labelledby="exit-title"]`) as HTMLDialogElement;
const callsOf = (fake: FakeHost, command: string) => fake.calls().filter((call) => call.command === command);

describe("outside the host", () => {
  it("has no exit button, keeps play off, shows the default keys and the settings notice", async () => {
    await renderApp();
    expect(screen.queryByRole("button", { name: /^종료/ })).toBeNull();
    expect(playButton().hasAttribute("disabled")).toBe(true);
    expect(helpLine()).toBe("데스크톱 앱에서 플레이할 수 있어요.");
    expect(screen.getByText("↑ · ← · ↓ · → 이동 · Z 근접 공격 · X 돌 던지기")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "조작 설정" }));
    expect(screen.getByText("데스크톱 앱에서 조작키를 설정할 수 있어요.")).toBeTruthy();
  });
});

describe("mode panel inside the host", () => {
  it("counts a loading snapshot as not loaded", async () => {
    hostWith({ status: "loading" });
    await renderApp();
    expect(playButton().hasAttribute("disabled")).toBe(true);
    expect(helpLine()).toBe("조작키를 불러오면 플레이할 수 있어요.");
    expect(screen.getByText("조작키를 불러오는 중이에요.")).toBeTruthy();
    expect(screen.queryByRole("region", { name: "조작키 설정" })).toBeNull();
  });

  it("offers play with the registered shortcut, then shows play mode without it", async () => {
    const fake = hostWith();
    await renderApp();
    expect(modeLine()).toBe("작업 모드");
    expect(helpLine()).toBe("캐릭터를 드래그해 옮길 수 있어요.");
    expect(playButton().hasAttribute("disabled")).toBe(false);
    expect(within(playButton()).getByText("Ctrl+Shift+G").tagName).toBe("KBD");
    emit(fake, "local-play", null);
    await settle();
    expect(modeLine()).toBe("플레이 모드");
    expect(playButton().textContent).toBe("플레이 중");
    expect(playButton().hasAttribute("disabled")).toBe(true);
  });

  it("reads play mode while playing even with focus mode on", async () => {
    const fake = hostWith({ focused: true });
    await renderApp();
    expect(modeLine()).toBe("집중 모드");
    emit(fake, "local-play", null);
    await settle();
    expect(modeLine()).toBe("플레이 모드");
  });

  it("names an unregistered shortcut in a notice and leaves it off the button", async () => {
    hostWith({ status: "unavailable" });
    await renderApp();
    expect(
      screen.getByText(
        "Ctrl+Shift+G 단축키를 등록하지 못했어요. 플레이 버튼을 쓰거나 조작 설정에서 단축키를 바꿔 주세요.",
      ),
    ).toBeTruthy();
    expect(within(playButton()).queryByText("Ctrl+Shift+G")).toBeNull();
  });

  it("sends the start, shows a failed one and clears it on the next click", async () => {
    const fake = hostWith();
    fake.hold();
    await renderApp();
    fake.release();
    await settle();
    fake.refuse("local_start", "LOCAL_UNAVAILABLE");
    fake.hold();
    fireEvent.click(playButton());
    expect(playButton().textContent).toContain("플레이 시작 중…");
    expect(playButton().hasAttribute("disabled")).toBe(true);
    fake.release();
    await settle();
    expect(screen.getByRole("alert").textContent).toBe(playFailed);
    expect(playButton().hasAttribute("disabled")).toBe(false);
    fake.answer("local_start", () => null);
    fake.hold();
    fireEvent.click(playButton());
    expect(screen.queryByText(playFailed)).toBeNull();
    fake.release();
    await settle();
    expect(callsOf(fake, "local_start")).toHaveLength(2);
  });
});

describe("focus switch", () => {
  it("switches through focus_set and shows the switching text until the host answered", async () => {
    const fake = hostWith();
    await renderApp();
    expect(focusSwitch().getAttribute("aria-checked")).toBe("false");
    fake.hold();
    fireEvent.click(focusSwitch());
    await settle();
    expect(helpLine()).toBe("집중 모드를 전환하고 있어요.");
    expect(focusSwitch().hasAttribute("disabled")).toBe(true);
    expect(playButton().hasAttribute("disabled")).toBe(true);
    fake.release();
    await settle();
    expect(callsOf(fake, "focus_set").map((call) => call.args)).toEqual([{ focused: true }]);
    expect(focusSwitch().getAttribute("aria-checked")).toBe("true");
    expect(modeLine()).toBe("집중 모드");
  });

  it("follows a switch made in the tray", async () => {
    const fake = hostWith();
    await renderApp();
    emit(fake, "focus-changed", true);
    await settle();
    expect(focusSwitch().getAttribute("aria-checked")).toBe("true");
    expect(modeLine()).toBe("집중 모드");
    emit(fake, "focus-changed", false);
    await settle();
    expect(focusSwitch().getAttribute("aria-checked")).toBe("false");
    expect(modeLine()).toBe("작업 모드");
  });

  it("listens before it reads, and a switch heard before the answer beats it", async () => {
    const fake = hostWith();
    let answerRead: (focused: boolean) => void = () => {};
    const listenersAtRead: number[] = [];
    fake.answer("focus_read", () => {
      listenersAtRead.push(fake.listenerCount("focus-changed"));
      return new Promise<boolean>((resolve) => {
        answerRead = resolve;
      });
    });
    await renderApp();
    expect(listenersAtRead).toEqual([1]);
    emit(fake, "focus-changed", true);
    await settle();
    answerRead(false);
    await settle();
    expect(focusSwitch().getAttribute("aria-checked")).toBe("true");
  });

  it("counts the connection as busy until focus mode was read", async () => {
    const fake = hostWith({ focused: true });
    fake.hold();
    await renderApp();
    expect(helpLine()).toBe("연결 처리가 끝나면 플레이할 수 있어요.");
    expect(focusSwitch().hasAttribute("disabled")).toBe(true);
    fake.release();
    await settle();
    await settle();
    expect(focusSwitch().getAttribute("aria-checked")).toBe("true");
    expect(focusSwitch().hasAttribute("disabled")).toBe(false);
  });
});

describe("navigation", () => {
  it("switches pages, sets the title and moves focus to the heading", async () => {
    hostWith();
    await renderApp();
    expect(document.title).toBe("Pebblewick · 내 공간");
    expect(document.activeElement).toBe(document.body);
    const settings = screen.getByRole("button", { name: "조작 설정" });
    fireEvent.click(settings);
    expect(document.title).toBe("Pebblewick · 조작 설정");
    expect(settings.getAttribute("aria-current")).toBe("page");
    const heading = screen.getByRole("heading", { level: 1 });
    expect(heading.textContent).toBe("조작 설정");
    expect(document.activeElement).toBe(heading);
    fireEvent.click(screen.getByRole("button", { name: "Pebblewick 홈" }));
    expect(document.title).toBe("Pebblewick · 내 공간");
    expect(heading.textContent).toBe("내 공간");
  });

  it("choosing the page shown only moves focus to its heading", async () => {
    hostWith();
    await renderApp();
    const heading = screen.getByRole("heading", { level: 1 });
    fireEvent.click(screen.getByRole("button", { name: "내 공간" }));
    expect(document.activeElement).toBe(heading);
    expect(document.title).toBe("Pebblewick · 내 공간");
  });

  it("keeps a key recorded in the settings across a visit to home", async () => {
    hostWith();
    await renderApp();
    fireEvent.click(screen.getByRole("button", { name: "조작 설정" }));
    const melee = screen.getByRole("button", { name: "근접 공격: Z. 눌러서 변경" });
    fireEvent.click(melee);
    fireEvent.keyDown(melee, { code: "KeyQ", key: "q" });
    expect(screen.getByRole("button", { name: "근접 공격: Q. 눌러서 변경" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "내 공간" }));
    expect(screen.getByRole("region", { name: "조작키 설정", hidden: true }).closest("[hidden]")).not.toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "조작 설정" }));
    expect(screen.getByRole("button", { name: "근접 공격: Q. 눌러서 변경" })).toBeTruthy();
  });

  it("disables the settings while play runs", async () => {
    const fake = hostWith();
    await renderApp();
    fireEvent.click(screen.getByRole("button", { name: "조작 설정" }));
    const panel = screen.getByRole("region", { name: "조작키 설정" });
    expect(within(panel).getAllByRole("button").some((button) => !button.hasAttribute("disabled"))).toBe(true);
    emit(fake, "local-play", null);
    await settle();
    expect(within(panel).getAllByRole("button").every((button) => button.hasAttribute("disabled"))).toBe(true);
  });
});

describe("exit", () => {
  it("asks the host once per click and shows a refusal until the next attempt starts", async () => {
    const fake = hostWith();
    await renderApp();
    fake.refuse("app_request_exit", "EXIT_REQUEST_FAILED");
    fireEvent.click(exitButton());
    await settle();
    expect(screen.getByRole("alert").textContent).toBe(exitFailed);
    fake.hold();
    fireEvent.click(exitButton());
    expect(screen.queryByText(exitFailed)).toBeNull();
    fake.release();
    await settle();
    expect(callsOf(fake, "app_request_exit").map((call) => call.args)).toEqual([
      { confirmed: false },
      { confirmed: false },
    ]);
  });

  it("opens the dialog once on the confirm event, cancels it, and confirms through the host", async () => {
    const fake = hostWith();
    await renderApp();
    emit(fake, "app-confirm-exit", null);
    expect(dialog().open).toBe(true);
    const cancel = within(dialog()).getByRole("button", { name: "취소" });
    expect(document.activeElement).toBe(cancel);
    const showModal = vi.spyOn(dialog(), "showModal");
    emit(fake, "app-confirm-exit", null);
    expect(showModal).not.toHaveBeenCalled();

    fake.refuse("app_request_exit", "EXIT_REQUEST_FAILED");
    fireEvent.click(within(dialog()).getByRole("button", { name: "종료" }));
    await settle();
    expect(dialog().open).toBe(true);
    expect(within(dialog()).getByRole("alert").textContent).toBe(exitFailed);
    expect(screen.getAllByText(exitFailed)).toHaveLength(2);
    expect(callsOf(fake, "app_request_exit").map((call) => call.args)).toEqual([{ confirmed: true }]);

    fireEvent.click(cancel);
    expect(dialog().open).toBe(false);
    expect(callsOf(fake, "app_request_exit")).toHaveLength(1);
  });

  it("on app-closing closes the dialog, disables the button, and ends through app_exit", async () => {
    const fake = hostWith();
    await renderApp();
    emit(fake, "app-confirm-exit", null);
    emit(fake, "app-closing", null);
    expect(dialog().open).toBe(false);
    expect(exitButton().textContent).toBe("종료 중…");
    expect(exitButton().hasAttribute("disabled")).toBe(true);
    await settle();
    expect(callsOf(fake, "app_exit")).toHaveLength(1);
  });

  it("logs a failed app_exit while closing and stays closing", async () => {
    const fake = hostWith();
    fake.refuse("app_exit", "MAIN_ONLY");
    await renderApp();
    emit(fake, "app-closing", null);
    await settle();
    expect(logged).toHaveBeenCalledWith("종료 처리 실패", "MAIN_ONLY");
    expect(exitButton().hasAttribute("disabled")).toBe(true);
  });

  it("logs a failed subscription to the exit events and keeps the rest of the page working", async () => {
    const fake = hostWith();
    const refusing = {
      ...fake.host,
      listen: (event: string, handler: (payload: unknown) => void) =>
        event.startsWith("app-") ? Promise.reject(new Error("no events")) : fake.host.listen(event, handler),
    };
    Object.defineProperty(globalThis, "__PEBBLEWICK_HOST__", { value: refusing, configurable: true });
    await renderApp();
    expect(logged).toHaveBeenCalledWith("종료 이벤트 구독 실패", new Error("no events"));
    expect(helpLine()).toBe("캐릭터를 드래그해 옮길 수 있어요.");
  });

  it("ends its subscriptions at unmount", async () => {
    const fake = hostWith();
    await renderApp();
    expect(fake.listenerCount("app-closing")).toBe(1);
    expect(fake.listenerCount("app-confirm-exit")).toBe(1);
    cleanup();
    expect(fake.listenerCount("app-closing")).toBe(0);
    expect(fake.listenerCount("app-confirm-exit")).toBe(0);
    expect(fake.listenerCount("focus-changed")).toBe(0);
  });
});
