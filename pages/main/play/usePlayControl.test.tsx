// @vitest-environment happy-dom
import { act, cleanup, fireEvent, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { defaultControlBindings } from "../../host/controls";
import type { FakeHost } from "../../host/fakeHost";
import type { LocalInputCommand } from "../../host/localGame";
import { useFakeHost } from "../../host/testing/useFakeHost";
import type { RoomInput } from "./playController";
import { usePlayControl } from "./usePlayControl";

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
const wasdWire = ["KeyW", "KeyA", "KeyS", "KeyD", "KeyJ", "KeyK", "Ctrl+Shift+KeyG"];
const still = { x: 0, y: 0 };

const notices = {
  work: "작업 모드로 돌아가지 못했어요. Esc를 다시 누르거나 앱을 다시 실행해 주세요.",
  start: "플레이를 시작하지 못했어요. 캐릭터가 보이는지 확인하고 다시 시도해 주세요.",
  input: "조작 입력이 끊겨 플레이를 멈췄어요. 플레이 시작을 다시 눌러 주세요.",
  overlay: "캐릭터 상태를 확인하지 못했어요. 트레이에서 캐릭터를 다시 표시해 주세요.",
  controls: "조작키를 불러오지 못했어요. 앱을 다시 실행해 주세요.",
};

// Lets every answer and chained command that is due run.
async function settle(): Promise<void> {
  await act(async () => {
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
}

function hostWith(options: { available?: boolean; status?: string } = {}): FakeHost {
  const fake = installFakeHost();
  fake.answer("local_available", () => options.available ?? true);
  fake.answer("local_controls", () => [defaultWire, options.status ?? "registered"]);
  fake.answer("local_control", () => null);
  return fake;
}

// Only play is refused; the work of the stop that follows goes through.
function refusePlay(fake: FakeHost, code: string): void {
  fake.answer("local_control", (args) => {
    if (args["kind"] === "play") throw code;
    return null;
  });
}

function sent(fake: FakeHost): Record<string, unknown>[] {
  return fake
    .calls()
    .filter((call) => call.command === "local_control")
    .map((call) => call.args);
}

async function mount(fake: FakeHost, roomInput?: RoomInput) {
  const hook = renderHook((input: RoomInput | undefined) => usePlayControl(input), {
    // Mounted, cleaned up and mounted again, as React does in development.
    reactStrictMode: true,
    initialProps: roomInput,
  });
  await settle();
  return { ...hook, fake };
}

async function emit(fake: FakeHost, event: string, payload?: unknown): Promise<void> {
  act(() => fake.emit(event, payload));
  await settle();
}

async function playing(fake: FakeHost, roomInput?: RoomInput) {
  const hook = await mount(fake, roomInput);
  await emit(fake, "local-play");
  expect(hook.result.current.playing).toBe(true);
  return hook;
}

describe("start-up", () => {
  it("loads availability and controls once per mount, even under the double mount", async () => {
    const fake = hostWith();
    const hook = await mount(fake);
    expect(hook.result.current).toMatchObject({
      ready: true,
      playing: false,
      busy: false,
      error: undefined,
      supported: true,
      controls: { controls: defaultControlBindings, shortcut: "registered" },
      controlsError: undefined,
    });
    for (const event of ["local-reset", "local-key", "local-play", "local-controls-changed"]) {
      expect(fake.listenerCount(event), event).toBe(1);
    }
    hook.unmount();
    await settle();
    for (const event of ["local-reset", "local-key", "local-play", "local-controls-changed"]) {
      expect(fake.listenerCount(event), event).toBe(0);
    }
  });

  it("lets events that arrive before the start-up answers win over them", async () => {
    const fake = hostWith({ available: true });
    fake.hold();
    const hook = await mount(fake);
    await emit(fake, "local-reset", false);
    await emit(fake, "local-controls-changed", [wasdWire, "unavailable"]);
    fake.release();
    await settle();
    expect(hook.result.current.ready).toBe(false);
    expect(hook.result.current.controls?.controls.keys.up).toBe("KeyW");
    expect(hook.result.current.controls?.shortcut).toBe("unavailable");
  });

  it("reports failures of the start-up questions with their notices", async () => {
    const fake = installFakeHost();
    fake.refuse("local_available", "MAIN_ONLY");
    fake.refuse("local_controls", "MAIN_ONLY");
    const hook = await mount(fake);
    expect(hook.result.current.error).toBe(notices.overlay);
    expect(hook.result.current.controlsError).toBe(notices.controls);
    expect(logged).toHaveBeenCalledWith("오버레이 상태 확인 실패", "MAIN_ONLY");
    expect(logged).toHaveBeenCalledWith("조작키 설정 확인 실패", "MAIN_ONLY");
  });

  it("shows a bad controls payload as the controls notice", async () => {
    const fake = hostWith();
    const hook = await mount(fake);
    await emit(fake, "local-controls-changed", [defaultWire, "ready"]);
    expect(hook.result.current.controlsError).toBe(notices.controls);
    await emit(fake, "local-controls-changed", [defaultWire, "registered"]);
    expect(hook.result.current.controlsError).toBeUndefined();
  });

  it("starts nothing outside the host", async () => {
    const hook = renderHook(() => usePlayControl(), { reactStrictMode: true });
    await settle();
    expect(hook.result.current).toMatchObject({ supported: false, ready: false, controls: undefined });
  });
});

describe("starting and stopping play", () => {
  it("answers local-play with work while the controls still load", async () => {
    const fake = hostWith({ status: "loading" });
    const hook = await mount(fake);
    await emit(fake, "local-play");
    expect(sent(fake)).toEqual([{ kind: "work", seq: 1, movement: still }]);
    expect(hook.result.current.playing).toBe(false);
  });

  it("answers local-play with work while play is unavailable", async () => {
    const fake = hostWith({ available: false });
    await mount(fake);
    await emit(fake, "local-play");
    expect(sent(fake)).toEqual([{ kind: "work", seq: 1, movement: still }]);
  });

  it("is busy while play is on its way, then plays", async () => {
    const fake = hostWith();
    const hook = await mount(fake);
    fake.hold();
    await emit(fake, "local-play");
    expect(hook.result.current).toMatchObject({ busy: true, playing: false });
    await emit(fake, "local-play");
    fake.release();
    await settle();
    expect(hook.result.current).toMatchObject({ busy: false, playing: true });
    expect(sent(fake)).toEqual([{ kind: "play", seq: 1, movement: still }]);
  });

  it("keeps play off after a local-reset while play is on its way, and shows no late error", async () => {
    const fake = hostWith();
    const hook = await mount(fake);
    fake.hold();
    await emit(fake, "local-play");
    await emit(fake, "local-reset", true);
    refusePlay(fake, "PLAY_UNAVAILABLE");
    fake.release();
    await settle();
    expect(hook.result.current).toMatchObject({ playing: false, busy: false, error: undefined, ready: true });
    expect(sent(fake).map((command) => [command["kind"], command["seq"]])).toEqual([
      ["play", 1],
      ["work", 2],
    ]);
  });

  it("ends play on a failed play with the start notice", async () => {
    const fake = hostWith();
    refusePlay(fake, "OVERLAY_NOT_READY");
    const hook = await mount(fake);
    await emit(fake, "local-play");
    expect(hook.result.current).toMatchObject({ playing: false, busy: false, error: notices.start });
    expect(logged).toHaveBeenCalledWith("플레이 시작 실패", "OVERLAY_NOT_READY");
  });

  it("sends work with restore on Esc in the main window, and without it on the host's reset", async () => {
    const fake = hostWith();
    const hook = await playing(fake);
    act(() => {
      fireEvent.keyDown(window, { code: "Escape", key: "Escape" });
    });
    await settle();
    expect(hook.result.current.playing).toBe(false);
    await emit(fake, "local-play");
    await emit(fake, "local-reset", true);
    expect(sent(fake).slice(1)).toEqual([
      { kind: "work", seq: 2, movement: still, restore: true },
      { kind: "play", seq: 3, movement: still },
      { kind: "work", seq: 4, movement: still },
    ]);
  });

  it("ends play with work when the bindings change, and the new keys count from the next play", async () => {
    const fake = hostWith();
    const hook = await playing(fake);
    await emit(fake, "local-controls-changed", [wasdWire, "registered"]);
    expect(hook.result.current.playing).toBe(false);
    await emit(fake, "local-play");
    await emit(fake, "local-key", ["ArrowUp", true]);
    await emit(fake, "local-key", ["KeyW", true]);
    expect(sent(fake).slice(1)).toEqual([
      { kind: "work", seq: 2, movement: still },
      { kind: "play", seq: 3, movement: still },
      { kind: "input", seq: 4, movement: { x: 0, y: -1 } },
    ]);
  });

  it("shows the work notice when the stop's work fails", async () => {
    const fake = hostWith();
    const hook = await playing(fake);
    fake.refuse("local_control", "LOCAL_FOCUS_FAILED");
    await emit(fake, "local-controls-changed", [wasdWire, "registered"]);
    expect(hook.result.current.error).toBe(notices.work);
    expect(logged).toHaveBeenCalledWith("작업 모드 전환 실패", "LOCAL_FOCUS_FAILED");
  });

  it("clears the error when a reset says play is available again", async () => {
    const fake = hostWith();
    refusePlay(fake, "OVERLAY_NOT_READY");
    const hook = await mount(fake);
    await emit(fake, "local-play");
    await emit(fake, "local-reset", false);
    expect(hook.result.current.error).toBe(notices.start);
    await emit(fake, "local-reset", true);
    expect(hook.result.current.error).toBeUndefined();
  });
});

describe("input commands", () => {
  it("turns the host's keys into movement and actions", async () => {
    const fake = hostWith();
    await playing(fake);
    for (const key of [
      ["ArrowRight", true],
      ["ArrowLeft", true],
      ["ArrowRight", false],
      ["KeyZ", true],
      ["KeyZ", false],
      ["KeyQ", true],
    ]) {
      await emit(fake, "local-key", key);
    }
    expect(sent(fake).slice(1)).toEqual([
      { kind: "input", seq: 2, movement: { x: 1, y: 0 } },
      { kind: "input", seq: 3, movement: { x: 0, y: 0 } },
      { kind: "input", seq: 4, movement: { x: -1, y: 0 } },
      { kind: "input", seq: 5, movement: { x: -1, y: 0 }, action: "melee" },
      { kind: "input", seq: 6, movement: { x: -1, y: 0 } },
    ]);
  });

  it("takes the page's own keys, but not those typed into a text field", async () => {
    const fake = hostWith();
    await playing(fake);
    const field = document.createElement("input");
    document.body.append(field);
    act(() => {
      fireEvent.keyDown(field, { code: "ArrowRight" });
      fireEvent.keyDown(window, { code: "KeyX" });
      fireEvent.keyDown(window, { code: "KeyX", repeat: true });
      fireEvent.keyDown(window, { code: "ArrowUp", ctrlKey: true });
      fireEvent.keyUp(window, { code: "KeyX" });
    });
    await settle();
    field.remove();
    expect(sent(fake).slice(1)).toEqual([
      { kind: "input", seq: 2, movement: still, action: "stone" },
      { kind: "input", seq: 3, movement: still },
    ]);
  });

  it("ignores keys while not playing", async () => {
    const fake = hostWith();
    await mount(fake);
    await emit(fake, "local-key", ["KeyZ", true]);
    act(() => {
      fireEvent.keyDown(window, { code: "KeyZ" });
    });
    await settle();
    expect(sent(fake)).toEqual([]);
  });

  it("stops play on a bad key payload", async () => {
    const fake = hostWith();
    const hook = await playing(fake);
    await emit(fake, "local-key", ["KeyZ", "down"]);
    expect(hook.result.current).toMatchObject({ playing: false, error: notices.input });
    expect(logged).toHaveBeenCalledWith("입력 전달 실패", new Error("Invalid native key"));
    expect(sent(fake).at(-1)).toEqual({ kind: "work", seq: 2, movement: still });
  });
});

describe("the command stream", () => {
  it("sends each command after the previous was answered and hands the room only what the host took, in order", async () => {
    const fake = hostWith();
    const room: LocalInputCommand[] = [];
    await playing(fake, (command) => {
      room.push(command);
    });
    fake.hold();
    fake.answer("local_control", (args) => {
      if (args["seq"] === 3) throw "PLAY_UNAVAILABLE";
      return null;
    });
    await emit(fake, "local-key", ["ArrowRight", true]);
    await emit(fake, "local-key", ["ArrowDown", true]);
    await emit(fake, "local-key", ["KeyZ", true]);
    // The first waits for its answer, so the next two have not left yet.
    expect(sent(fake).map((command) => command["seq"])).toEqual([1, 2]);
    fake.release();
    await settle();
    expect(sent(fake).map((command) => command["seq"])).toEqual([1, 2, 3, 4, 5]);
    expect(room.map((command) => [command.kind, command.seq])).toEqual([
      ["play", 1],
      ["input", 2],
      ["input", 4],
      ["work", 5],
    ]);
    expect(room[2]).toEqual({ kind: "input", seq: 4, movement: { x: 1, y: 1 }, action: "melee" });
  });

  it("treats a failing room callback as the command's failure", async () => {
    const fake = hostWith();
    const hook = await playing(fake, (command) => {
      if (command.kind === "input") return Promise.reject(new Error("room gone"));
      return undefined;
    });
    await emit(fake, "local-key", ["ArrowRight", true]);
    expect(hook.result.current).toMatchObject({ playing: false, error: notices.input });
  });

  it("hands each command to the room callback given last", async () => {
    const fake = hostWith();
    const first = vi.fn();
    const second = vi.fn();
    const hook = await playing(fake, first);
    hook.rerender(second);
    await emit(fake, "local-key", ["ArrowRight", true]);
    expect(first).toHaveBeenCalledTimes(1);
    expect(second).toHaveBeenCalledExactlyOnceWith({ kind: "input", seq: 2, movement: { x: 1, y: 0 } });
  });

  it("starts a new mount at seq 1", async () => {
    const fake = hostWith();
    const hook = await playing(fake);
    hook.unmount();
    await settle();
    await playing(fake);
    expect(sent(fake).map((command) => [command["kind"], command["seq"]])).toEqual([
      ["play", 1],
      ["work", 2],
      ["play", 1],
    ]);
  });
});

describe("save", () => {
  it("rejects with the Korean text of the host's code, keeping the code as its cause", async () => {
    const fake = hostWith();
    fake.refuse("local_set_controls", "PLAYING");
    const hook = await mount(fake);
    const failure = await hook.result.current.save(defaultControlBindings).catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(Error);
    expect((failure as Error).message).toBe(
      "플레이 중에는 조작키를 바꿀 수 없어요. Esc로 작업 모드에 돌아온 뒤 저장해 주세요.",
    );
    expect((failure as Error).cause).toBe("PLAYING");
  });
});
