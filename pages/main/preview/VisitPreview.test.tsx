// @vitest-environment happy-dom
import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { WorldSnapshot } from "../../game";
import type { RendererServices, RendererStatus } from "../../renderer/sceneRenderer";
import type { Scene } from "../../scene/scene";
import type { SnapshotSubscribe } from "./VisitPreview";

type MadeRenderer = {
  host: HTMLElement;
  onStatus: (status: RendererStatus) => void;
  services: RendererServices;
  update: ReturnType<typeof vi.fn>;
};

const harness = vi.hoisted(() => ({
  steps: [] as string[],
  renderers: [] as MadeRenderer[],
  onScenes: [] as ((scene: Scene) => void)[],
  received: [] as unknown[],
}));

vi.mock("../../renderer/sceneRenderer", () => ({
  createSceneRenderer: (host: HTMLElement, onStatus: (status: RendererStatus) => void, services: RendererServices) => {
    const index = harness.renderers.length;
    const update = vi.fn();
    harness.renderers.push({ host, onStatus, services, update });
    harness.steps.push(`renderer ${index}`);
    return { update, setPlaying: vi.fn(), dispose: () => harness.steps.push(`dispose renderer ${index}`) };
  },
}));
vi.mock("../../scene/snapshotInterpolator", () => ({
  createSnapshotInterpolator: (onScene: (scene: Scene) => void) => {
    const index = harness.onScenes.length;
    harness.onScenes.push(onScene);
    harness.steps.push(`interpolator ${index}`);
    return {
      receive: (snapshot: unknown) => harness.received.push(snapshot),
      dispose: () => harness.steps.push(`dispose interpolator ${index}`),
    };
  },
}));

const { VisitPreview } = await import("./VisitPreview");

beforeEach(() => {
  harness.steps = [];
  harness.renderers = [];
  harness.onScenes = [];
  harness.received = [];
});

afterEach(() => {
  cleanup();
});

// A subscribe that records its own subscription and removal in the shared step list.
function subscriber(name: string): { subscribe: SnapshotSubscribe; send: (snapshot: WorldSnapshot) => void } {
  let handler: ((snapshot: WorldSnapshot) => void) | undefined;
  return {
    subscribe: (onSnapshot) => {
      handler = onSnapshot;
      harness.steps.push(`subscribe ${name}`);
      return () => harness.steps.push(`unsubscribe ${name}`);
    },
    send: (snapshot) => handler?.(snapshot),
  };
}

const statusLine = (): string | null => screen.queryByRole("status")?.textContent ?? null;

describe("VisitPreview", () => {
  it("builds renderer, interpolator and subscription in order and feeds snapshots through", () => {
    const source = subscriber("a");
    render(<VisitPreview subscribe={source.subscribe} />);
    expect(harness.steps).toEqual(["renderer 0", "interpolator 0", "subscribe a"]);
    const host = screen.getByRole("group", { name: "방문 공간 미리보기" });
    expect(harness.renderers[0]?.host).toBe(host);
    const snapshot = { worldId: "w" } as unknown as WorldSnapshot;
    source.send(snapshot);
    expect(harness.received).toEqual([snapshot]);
    const scene = { characters: [] } as unknown as Scene;
    harness.onScenes[0]?.(scene);
    expect(harness.renderers[0]?.update).toHaveBeenCalledWith(scene);
  });

  it("shows loading, nothing once ready, and the error text after a failure", () => {
    render(<VisitPreview subscribe={subscriber("a").subscribe} />);
    expect(statusLine()).toBe("미리보기를 불러오는 중…");
    act(() => harness.renderers[0]?.onStatus("ready"));
    expect(statusLine()).toBeNull();
    act(() => harness.renderers[0]?.onStatus("error"));
    expect(statusLine()).toBe("미리보기를 표시하지 못했어요. 내 공간으로 돌아간 뒤 다시 방문해 주세요.");
  });

  it("tears down in order at unmount, even while the renderer still loads", () => {
    const { unmount } = render(<VisitPreview subscribe={subscriber("a").subscribe} />);
    harness.steps = [];
    unmount();
    expect(harness.steps).toEqual(["unsubscribe a", "dispose interpolator 0", "dispose renderer 0"]);
  });

  it("keeps one renderer for a stable subscribe and makes a new one for a new subscribe", () => {
    const first = subscriber("a");
    const view = render(<VisitPreview subscribe={first.subscribe} />);
    view.rerender(<VisitPreview subscribe={first.subscribe} />);
    expect(harness.renderers).toHaveLength(1);
    act(() => harness.renderers[0]?.onStatus("ready"));
    harness.steps = [];
    view.rerender(<VisitPreview subscribe={subscriber("b").subscribe} />);
    expect(harness.steps).toEqual([
      "unsubscribe a",
      "dispose interpolator 0",
      "dispose renderer 0",
      "renderer 1",
      "interpolator 1",
      "subscribe b",
    ]);
    expect(statusLine()).toBe("미리보기를 불러오는 중…");
  });

  it("ignores a status from a renderer that was replaced", () => {
    const view = render(<VisitPreview subscribe={subscriber("a").subscribe} />);
    view.rerender(<VisitPreview subscribe={subscriber("b").subscribe} />);
    act(() => harness.renderers[0]?.onStatus("error"));
    expect(statusLine()).toBe("미리보기를 불러오는 중…");
    act(() => harness.renderers[1]?.onStatus("ready"));
    expect(statusLine()).toBeNull();
  });
});
