// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { defaultControlBindings, type ControlBindings } from "../../host/controls";
import { ControlSettingsPanel } from "./ControlSettingsPanel";

afterEach(() => {
  cleanup();
});

const escMessage = "근접 공격: Esc는 플레이 종료 키라서 쓸 수 없어요.";

function renderPanel(
  options: { controls?: ControlBindings; disabled?: boolean; onSave?: (bindings: ControlBindings) => Promise<void> } = {},
) {
  const onSave = vi.fn(options.onSave ?? (() => Promise.resolve()));
  const props = { controls: options.controls ?? defaultControlBindings, disabled: options.disabled ?? false, onSave };
  const view = render(<ControlSettingsPanel {...props} />);
  return { onSave, rerender: (next: Partial<typeof props>) => view.rerender(<ControlSettingsPanel {...props} {...next} />) };
}

function row(label: string): HTMLElement {
  return screen.getByRole("button", { name: new RegExp(`^${label}: `) });
}

function button(name: string): HTMLElement {
  return screen.getByRole("button", { name });
}

function press(target: HTMLElement, code: string, init: Partial<KeyboardEventInit> = {}): boolean {
  return fireEvent.keyDown(target, { code, key: code, ...init });
}

function problem(): string | null {
  return document.querySelector("[aria-live=polite]")?.textContent ?? null;
}

describe("recording a key", () => {
  it("records the toggle from Ctrl, Shift and G held in turn", () => {
    const panel = renderPanel({ controls: { keys: defaultControlBindings.keys, toggle: "Alt+Shift+F5" } });
    const toggle = row("플레이 전환 단축키");
    fireEvent.click(toggle);
    expect(toggle.getAttribute("aria-pressed")).toBe("true");
    expect(toggle.getAttribute("aria-label")).toBe("플레이 전환 단축키: 새 키를 누르세요. Esc로 취소");
    expect(toggle.textContent).toBe("키를 누르세요…");
    press(toggle, "ControlLeft", { ctrlKey: true });
    press(toggle, "ShiftLeft", { ctrlKey: true, shiftKey: true });
    expect(toggle.getAttribute("aria-pressed")).toBe("true");
    press(toggle, "KeyG", { ctrlKey: true, shiftKey: true });
    expect(toggle.getAttribute("aria-pressed")).toBe("false");
    expect(toggle.getAttribute("aria-label")).toBe("플레이 전환 단축키: Ctrl+Shift+G. 눌러서 변경");
    fireEvent.click(button("저장"));
    expect(panel.onSave).toHaveBeenCalledExactlyOnceWith(defaultControlBindings);
  });

  it("drops Meta from a recorded toggle, which the check then refuses", () => {
    renderPanel();
    const toggle = row("플레이 전환 단축키");
    fireEvent.click(toggle);
    press(toggle, "KeyG", { ctrlKey: true, metaKey: true });
    expect(toggle.textContent).toBe("Ctrl+G");
    expect(problem()).toMatch(/^전환 단축키 Ctrl\+G는 쓸 수 없어요\./);
  });

  it("records a held key once, ignoring repeats before and after", () => {
    renderPanel();
    const melee = row("근접 공격");
    fireEvent.click(melee);
    press(melee, "KeyQ", { repeat: true });
    expect(melee.getAttribute("aria-pressed")).toBe("true");
    press(melee, "KeyQ");
    press(melee, "KeyQ", { repeat: true });
    expect(melee.getAttribute("aria-label")).toBe("근접 공격: Q. 눌러서 변경");
    expect(melee.getAttribute("aria-pressed")).toBe("false");
  });

  it("takes the key from the page: default and propagation stopped", () => {
    const outer = vi.fn();
    renderPanel();
    document.body.addEventListener("keydown", outer);
    const melee = row("근접 공격");
    fireEvent.click(melee);
    expect(press(melee, "KeyQ")).toBe(false);
    document.body.removeEventListener("keydown", outer);
    expect(outer).not.toHaveBeenCalled();
  });

  it("cancels on plain Esc and keeps the key", () => {
    renderPanel();
    const melee = row("근접 공격");
    fireEvent.click(melee);
    press(melee, "Escape");
    expect(melee.getAttribute("aria-pressed")).toBe("false");
    expect(melee.getAttribute("aria-label")).toBe("근접 공격: Z. 눌러서 변경");
    expect(button("저장").hasAttribute("disabled")).toBe(true);
  });

  it("records Shift+Esc and shows the Esc message", () => {
    renderPanel();
    const melee = row("근접 공격");
    fireEvent.click(melee);
    press(melee, "Escape", { shiftKey: true });
    expect(melee.textContent).toBe("Escape");
    expect(problem()).toBe(escMessage);
    expect(button("저장").hasAttribute("disabled")).toBe(true);
  });

  it("shows the not-allowed message for the slash key", () => {
    renderPanel();
    const stone = row("돌 던지기");
    fireEvent.click(stone);
    press(stone, "Slash");
    expect(problem()).toBe("돌 던지기: Slash 키는 쓸 수 없어요. 문자·숫자·숫자 패드·방향키·Space 중에서 골라 주세요.");
  });

  it("shows the duplicate message in its exact words", () => {
    renderPanel();
    const up = row("위로 이동");
    fireEvent.click(up);
    press(up, "KeyZ");
    expect(problem()).toBe("위로 이동과 근접 공격에 같은 키(Z)를 쓸 수 없어요.");
  });

  it.each([
    { label: "Tab", stop: (target: HTMLElement) => press(target, "Tab") },
    { label: "a blur", stop: (target: HTMLElement) => fireEvent.blur(target) },
    { label: "a second click", stop: (target: HTMLElement) => fireEvent.click(target) },
  ])("stops on $label without taking a key", ({ stop }) => {
    renderPanel();
    const left = row("왼쪽 이동");
    fireEvent.click(left);
    stop(left);
    expect(left.getAttribute("aria-pressed")).toBe("false");
    press(left, "KeyQ");
    expect(left.getAttribute("aria-label")).toBe("왼쪽 이동: ←. 눌러서 변경");
  });

  it("lets Tab move the focus", () => {
    renderPanel();
    const left = row("왼쪽 이동");
    fireEvent.click(left);
    expect(press(left, "Tab", { key: "Tab" })).toBe(true);
  });

  it("records one row at a time", () => {
    renderPanel();
    fireEvent.click(row("위로 이동"));
    fireEvent.click(row("아래로 이동"));
    expect(row("위로 이동").getAttribute("aria-pressed")).toBe("false");
    expect(row("아래로 이동").getAttribute("aria-pressed")).toBe("true");
  });
});

describe("while play runs", () => {
  it("changes the help line, disables every button and records nothing", () => {
    renderPanel({ disabled: true });
    expect(screen.getByText("Esc를 눌러 작업 모드로 돌아오면 조작키를 바꿀 수 있어요.")).toBeTruthy();
    for (const element of screen.getAllByRole("button")) {
      expect(element.hasAttribute("disabled"), element.textContent ?? "").toBe(true);
    }
    const melee = row("근접 공격");
    fireEvent.click(melee);
    press(melee, "KeyQ");
    expect(melee.getAttribute("aria-label")).toBe("근접 공격: Z. 눌러서 변경");
  });

  it("resumes the recording row once play ended", () => {
    const panel = renderPanel();
    fireEvent.click(row("근접 공격"));
    panel.rerender({ disabled: true });
    expect(row("근접 공격").getAttribute("aria-pressed")).toBe("false");
    press(row("근접 공격"), "KeyQ");
    panel.rerender({ disabled: false });
    expect(row("근접 공격").getAttribute("aria-pressed")).toBe("true");
    press(row("근접 공격"), "KeyQ");
    expect(row("근접 공격").textContent).toBe("Q");
  });
});

describe("buttons and saving", () => {
  it("enables the defaults and cancel buttons only when they would change something", () => {
    renderPanel();
    expect(screen.getByText("바꿀 조작의 버튼을 누른 뒤 새 키를 눌러 주세요. Esc는 플레이 종료에 사용해요.")).toBeTruthy();
    expect(button("기본값으로").hasAttribute("disabled")).toBe(true);
    expect(button("변경 취소").hasAttribute("disabled")).toBe(true);
    const melee = row("근접 공격");
    fireEvent.click(melee);
    press(melee, "KeyQ");
    expect(button("기본값으로").hasAttribute("disabled")).toBe(false);
    fireEvent.click(button("변경 취소"));
    expect(row("근접 공격").textContent).toBe("Z");
    expect(button("변경 취소").hasAttribute("disabled")).toBe(true);
  });

  it("resets to the defaults from other saved bindings", () => {
    const controls = { keys: { ...defaultControlBindings.keys, up: "KeyW" }, toggle: "Alt+Shift+F5" };
    renderPanel({ controls });
    fireEvent.click(button("기본값으로"));
    expect(row("위로 이동").textContent).toBe("↑");
    expect(row("플레이 전환 단축키").textContent).toBe("Ctrl+Shift+G");
  });

  it("saves the working copy, is busy meanwhile and shows the saved line once the bindings come back", async () => {
    let finish: () => void = () => {};
    const panel = renderPanel({ onSave: () => new Promise<void>((resolve) => (finish = resolve)) });
    const melee = row("근접 공격");
    fireEvent.click(melee);
    press(melee, "KeyQ");
    fireEvent.click(button("저장"));
    const saved = { keys: { ...defaultControlBindings.keys, melee: "KeyQ" }, toggle: defaultControlBindings.toggle };
    expect(panel.onSave).toHaveBeenCalledExactlyOnceWith(saved);
    expect(button("저장하는 중…").hasAttribute("disabled")).toBe(true);
    expect(row("근접 공격").hasAttribute("disabled")).toBe(true);
    await act(async () => finish());
    expect(screen.queryByRole("status")).toBeNull();
    panel.rerender({ controls: saved });
    expect(screen.getByRole("status").textContent).toBe("저장했어요. 다음 실행에도 유지돼요.");
    expect(button("저장").hasAttribute("disabled")).toBe(true);
  });

  it("shows a refusal's message and keeps the working copy; a new edit clears it", async () => {
    renderPanel({ onSave: () => Promise.reject(new Error("다른 앱이 이미 쓰는 단축키예요. 다른 조합을 골라 주세요.")) });
    const toggle = row("플레이 전환 단축키");
    fireEvent.click(toggle);
    press(toggle, "KeyP", { ctrlKey: true, altKey: true });
    await act(async () => {
      fireEvent.click(button("저장"));
    });
    expect(screen.getByRole("alert").textContent).toBe("다른 앱이 이미 쓰는 단축키예요. 다른 조합을 골라 주세요.");
    expect(row("플레이 전환 단축키").textContent).toBe("Ctrl+Alt+P");
    expect(button("저장").hasAttribute("disabled")).toBe(false);
    fireEvent.click(row("플레이 전환 단축키"));
    press(row("플레이 전환 단축키"), "KeyO", { ctrlKey: true, altKey: true });
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("keeps the working copy when the saved bindings change underneath", () => {
    const panel = renderPanel();
    const melee = row("근접 공격");
    fireEvent.click(melee);
    press(melee, "KeyQ");
    panel.rerender({ controls: { keys: { ...defaultControlBindings.keys, stone: "KeyC" }, toggle: defaultControlBindings.toggle } });
    expect(row("근접 공격").textContent).toBe("Q");
    expect(row("돌 던지기").textContent).toBe("X");
  });

  it("labels the section by its heading", () => {
    renderPanel();
    expect(screen.getByRole("region", { name: "조작키 설정" })).toBeTruthy();
  });
});
