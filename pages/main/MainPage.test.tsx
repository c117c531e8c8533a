// @vitest-environment happy-dom
import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { useFakeHost } from "../host/testing/useFakeHost";
import { MainPage } from "./MainPage";

const installFakeHost = useFakeHost();

afterEach(() => {
  cleanup();
});

const defaultWire = ["ArrowUp", "ArrowLeft", "ArrowDown", "ArrowRight", "KeyZ", "KeyX", "Ctrl+Shift+KeyG"];

async function settle(): Promise<void> {
  await act(async () => {
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
}

function settingsButtons(): HTMLElement[] {
  return screen.getAllByRole("button");
}

describe("MainPage", () => {
  it("shows the settings only once the bindings have loaded, disabled while play runs", async () => {
    const fake = installFakeHost();
    fake.answer("local_available", () => true);
    fake.answer("local_controls", () => [defaultWire, "loading"]);
    fake.answer("local_control", () => null);
    render(<MainPage />);
    await settle();
    expect(screen.queryByRole("region", { name: "조작키 설정" })).toBeNull();
    act(() => fake.emit("local-controls-changed", [defaultWire, "registered"]));
    await settle();
    expect(screen.getByRole("region", { name: "조작키 설정" })).toBeTruthy();
    expect(settingsButtons().some((button) => !button.hasAttribute("disabled"))).toBe(true);
    act(() => fake.emit("local-play", null));
    await settle();
    expect(settingsButtons().every((button) => button.hasAttribute("disabled"))).toBe(true);
  });

  it("tells a plain browser that the settings need the desktop app", () => {
    render(<MainPage />);
    expect(screen.getByText("데스크톱 앱에서 조작키를 설정할 수 있어요.")).toBeTruthy();
  });
});
