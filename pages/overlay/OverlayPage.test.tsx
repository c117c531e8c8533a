// @vitest-environment happy-dom
import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { RendererServices, RendererStatus } from "../renderer/sceneRenderer";

const harness = vi.hoisted(() => ({
  onStatus: undefined as ((status: RendererStatus) => void) | undefined,
  services: undefined as RendererServices | undefined,
  onReduced: undefined as ((reduced: boolean) => void) | undefined,
  controller: undefined as
    | { host: HTMLElement; onError: (error: unknown) => void; onPlayChange: (playing: boolean) => void }
    | undefined,
  renderer: { update: vi.fn(), setPlaying: vi.fn(), dispose: vi.fn() },
  disposeController: vi.fn(),
  endReduced: vi.fn(),
  reportRendererFailure: vi.fn(() => Promise.resolve()),
}));

vi.mock("../renderer/sceneRenderer", () => ({
  createSceneRenderer: (_host: HTMLElement, onStatus: (status: RendererStatus) => void, services: RendererServices) => {
    harness.onStatus = onStatus;
    harness.services = services;
    onStatus("loading");
    return harness.renderer;
  },
}));
vi.mock("./overlayController", () => ({
  createOverlayController: (
    host: HTMLElement,
    _renderer: unknown,
    onError: (error: unknown) => void,
    onPlayChange: (playing: boolean) => void,
  ) => {
    harness.controller = { host, onError, onPlayChange };
    return harness.disposeController;
  },
}));
vi.mock("../host/reducedEffects", () => ({
  subscribeReducedEffects: (onValue: (reduced: boolean) => void) => {
    harness.onReduced = onValue;
    return harness.endReduced;
  },
}));
vi.mock("../host/rendererFailure", () => ({ reportRendererFailure: harness.reportRendererFailure }));

const { OverlayPage } = await import("./OverlayPage");

function badge(): HTMLElement {
  return screen.getByText((_, element) => element?.classList.contains("mode-badge") ?? false);
}

function glow(): HTMLElement {
  const found = document.querySelector<HTMLElement>(".play-glow");
  if (found === null) throw new Error("no glow");
  return found;
}

function ready(): void {
  act(() => harness.onStatus?.("ready"));
}

beforeEach(() => {
  vi.useFakeTimers();
  harness.controller = undefined;
  vi.clearAllMocks();
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("OverlayPage", () => {
  it("shows the loading line, then creates the controller on the character host when ready", () => {
    render(<OverlayPage />);
    expect(screen.getByRole("status", { hidden: false }).textContent).toBe("캐릭터를 불러오는 중…");
    expect(badge().hidden).toBe(true);
    expect(glow().dataset).toMatchObject({ playing: "false", reduced: "true" });

    ready();

    expect(harness.controller?.host.className).toBe("character-host");
    expect(document.querySelector(".overlay-status")).toBeNull();
    expect(badge().hidden).toBe(true);
  });

  it("shows the badge for 2200 ms on each change of play, never for a repeat", () => {
    render(<OverlayPage />);
    ready();

    act(() => harness.controller?.onPlayChange(true));
    expect(badge().hidden).toBe(false);
    expect(badge().dataset["mode"]).toBe("play");
    expect(badge().textContent).toBe("플레이 모드");
    expect(glow().dataset["playing"]).toBe("true");

    act(() => vi.advanceTimersByTime(2199));
    expect(badge().hidden).toBe(false);
    act(() => vi.advanceTimersByTime(1));
    expect(badge().hidden).toBe(true);

    act(() => harness.controller?.onPlayChange(true));
    expect(badge().hidden).toBe(true);

    act(() => harness.controller?.onPlayChange(false));
    expect(badge().hidden).toBe(false);
    expect(badge().textContent).toBe("작업 모드 · 드래그로 이동");
    expect(badge().dataset["mode"]).toBe("work");

    // A switch while the badge shows keeps it up for a full 2200 ms from the switch.
    act(() => vi.advanceTimersByTime(1000));
    act(() => harness.controller?.onPlayChange(true));
    act(() => vi.advanceTimersByTime(2199));
    expect(badge().hidden).toBe(false);
    act(() => vi.advanceTimersByTime(1));
    expect(badge().hidden).toBe(true);
  });

  it("follows the reduced-effects preference on the glow", () => {
    render(<OverlayPage />);
    act(() => harness.onReduced?.(false));
    expect(glow().dataset["reduced"]).toBe("false");
  });

  it("on a controller error logs, shows the error line, disposes it and reports the failure", async () => {
    const log = vi.spyOn(console, "error").mockImplementation(() => undefined);
    harness.reportRendererFailure.mockImplementationOnce(() => Promise.reject("OVERLAY_ONLY"));
    render(<OverlayPage />);
    ready();

    await act(async () => harness.controller?.onError(new Error("Invalid local clock")));

    expect(screen.getByRole("status", { hidden: false }).textContent).toBe(
      "캐릭터를 표시하지 못했어요. 트레이에서 캐릭터를 다시 표시해 주세요.",
    );
    expect(harness.disposeController).toHaveBeenCalledTimes(1);
    expect(harness.reportRendererFailure).toHaveBeenCalledTimes(1);
    expect(log.mock.calls.map(([text]) => text)).toEqual(["로컬 게임 실행 실패", "렌더 오류 보고 실패"]);
  });

  it("on a renderer error ends play and disposes the controller", () => {
    render(<OverlayPage />);
    ready();
    act(() => harness.controller?.onPlayChange(true));

    act(() => harness.onStatus?.("error"));

    expect(harness.disposeController).toHaveBeenCalledTimes(1);
    expect(glow().dataset["playing"]).toBe("false");
    expect(badge().hidden).toBe(true);
  });

  it("hands the renderer the overlay's services, so its failure reaches the host", async () => {
    render(<OverlayPage />);
    await harness.services?.reportFailure();
    expect(harness.reportRendererFailure).toHaveBeenCalledTimes(1);
  });

  it("on unmount ends the preference, the controller and the renderer", () => {
    const { unmount } = render(<OverlayPage />);
    ready();
    unmount();

    expect(harness.endReduced).toHaveBeenCalledTimes(1);
    expect(harness.disposeController).toHaveBeenCalledTimes(1);
    expect(harness.renderer.dispose).toHaveBeenCalledTimes(1);
  });
});
