// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { RoomMember } from "../../game/snapshot";
import type { RoomInvite } from "../../net/deviceRecords";
import { AppError } from "../../net/appError";
import type { RoomView } from "../room/roomSession";
import { Lobby } from "./Lobby";
import type { LobbyGame, LobbyOperation } from "./lobbyGame";
import { copiedText } from "./useCopyNotice";

vi.mock("../preview/VisitPreview", () => ({ VisitPreview: () => <div data-testid="visit-preview" /> }));

const origin = "http://127.0.0.1:4000";
const ids = ["0b6c1a8e-1c2d-4e5f-8a9b-0c1d2e3f4a01", "0b6c1a8e-1c2d-4e5f-8a9b-0c1d2e3f4a02", "0b6c1a8e-1c2d-4e5f-8a9b-0c1d2e3f4a03"];
const host: RoomMember = { playerId: ids[0] as string, nickname: "하나", role: "host", skin: "mint" };
const guestA: RoomMember = { playerId: ids[1] as string, nickname: "둘", role: "guest", skin: "sunny" };
const guestB: RoomMember = { playerId: ids[2] as string, nickname: "셋", role: "guest" };

function operation<V, R = void>(extra: Partial<LobbyOperation<V, R>> = {}): LobbyOperation<V, R> {
  return {
    isPending: false,
    error: null,
    mutateAsync: vi.fn(() => Promise.resolve(undefined as R)),
    reset: vi.fn(),
    ...extra,
  };
}

function fakeGame(view: RoomView, extra: Partial<LobbyGame> = {}): LobbyGame {
  const inRoom = view.phase === "host" || view.phase === "guest";
  return {
    view,
    room: { error: null },
    connectionBusy: view.phase === "connecting" || view.phase === "reconnecting",
    focused: false,
    focus: { isPending: false },
    skin: "mint",
    nickname: "하나",
    savedNickname: "하나",
    self: inRoom ? view.members.find((member) => member.playerId === host.playerId) : undefined,
    subscribe: () => () => undefined,
    connect: operation(),
    join: operation(),
    returning: operation(),
    invite: operation(),
    revoke: operation(),
    kick: operation(),
    clearVisitors: operation(),
    profile: operation(),
    disconnecting: operation(),
    ...extra,
  };
}

const invite = { link: `${origin}/join/${"A".repeat(43)}`, expiresAt: Date.UTC(2026, 11, 15, 3, 0) };
const hosting: RoomView = { phase: "host", members: [host, guestA, guestB] };
const visiting: RoomView = { phase: "guest", members: [{ ...guestA, role: "host" }, { ...host, role: "guest" }] };

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const show = (game: LobbyGame, playing = false) => render(<Lobby game={game} playing={playing} origin={origin} />);
const button = (name: string) => screen.queryByRole("button", { name }) as HTMLButtonElement | null;
const enabledButtons = () =>
  screen
    .getAllByRole("button")
    .filter((element) => !(element as HTMLButtonElement).disabled)
    .filter((element) => element.closest("dialog, .character-picker") === null)
    .map((element) => element.getAttribute("aria-label") ?? element.textContent);
const status = () => document.querySelector(".room-status")?.textContent;

describe("what the lobby shows", () => {
  it.each([
    {
      name: "before connecting",
      game: fakeGame({ phase: "local", members: [] }),
      status: "연결 전",
      heading: "내 공간",
      picker: true,
      enabled: ["내 공간 연결"],
    },
    {
      name: "while connecting",
      game: fakeGame({ phase: "connecting", members: [] }),
      status: "공간에 연결하는 중…",
      heading: "내 공간",
      picker: false,
      enabled: ["연결 취소"],
    },
    {
      name: "hosting two guests with a link",
      game: fakeGame(hosting, { invite: operation({ data: invite }) }),
      status: "내 공간 연결됨",
      heading: "내 공간",
      picker: true,
      enabled: [
        "둘 내보내기",
        "셋 내보내기",
        "링크 복사",
        "링크 재발급",
        "링크 폐기",
        "모두 내보내기",
        "공간 연결 끊기",
      ],
    },
    {
      name: "visiting",
      game: fakeGame(visiting),
      status: "친구 공간 방문 중",
      heading: "방문 중인 공간",
      picker: true,
      enabled: ["내 공간으로 돌아가기"],
    },
    {
      name: "reconnecting a visit",
      game: fakeGame({ ...visiting, phase: "reconnecting" }),
      status: "연결이 끊겨 복구하는 중… 조작을 잠시 멈췄어요.",
      heading: "내 공간",
      picker: false,
      enabled: ["연결 취소"],
    },
    {
      name: "hosting while playing",
      game: fakeGame(hosting, { invite: operation({ data: invite }) }),
      playing: true,
      status: "내 공간 연결됨",
      heading: "내 공간",
      picker: false,
      enabled: ["링크 복사"],
    },
  ])("$name", ({ game, playing, status: label, heading, picker, enabled }) => {
    show(game, playing);
    expect(status()).toBe(label);
    expect(screen.getAllByRole("heading", { level: 2 }).map((element) => element.textContent)).toContain(heading);
    expect(enabledButtons()).toEqual(enabled);
    expect(button("다음 캐릭터")?.disabled).toBe(!picker);
    expect(screen.queryByText(/플레이 중에는/) !== null).toBe(playing === true);
  });

  it("shows the room's members, capacity and visit preview as a guest, without the visit panel", () => {
    show(fakeGame(visiting));
    expect(screen.getByLabelText("최대 6명 중 2명 참여 중").textContent).toBe("2 / 6");
    const rows = within(screen.getByRole("list", { name: "공간 참여자" })).getAllByRole("listitem");
    expect(rows.map((row) => row.textContent)).toEqual(["둘호스트", "하나 (나)방문자"]);
    expect(screen.getByTestId("visit-preview")).toBeTruthy();
    expect(screen.queryByText("친구에게 놀러 가기")).toBeNull();
  });

  it("shows a guest without a skin by the first character of its name", () => {
    show(fakeGame(hosting));
    const rows = within(screen.getByRole("list", { name: "공간 참여자" })).getAllByRole("listitem");
    expect(rows[2]?.querySelector(".member-avatar")?.textContent).toBe("셋");
  });

  it("while focused disables visiting and explains why", () => {
    show(fakeGame(hosting, { focused: true }));
    expect(screen.getByText(/링크를 가진 누구나/).textContent).toBe(
      "링크를 가진 누구나 승인 없이 방문할 수 있어요. 집중 모드를 끄면 친구가 방문할 수 있어요.",
    );
    expect((screen.getByLabelText("친구 방문 링크") as HTMLInputElement).disabled).toBe(true);
    expect(screen.getByText("집중 모드를 끄면 친구 공간에 방문할 수 있어요.")).toBeTruthy();
  });

  it("shows the notice, the view's error and the first of the host's action errors", () => {
    const failed = operation<void, RoomInvite>({ error: new AppError("링크를 만들지 못했어요.") });
    show(fakeGame({ ...hosting, notice: "알림", error: "오류" }, { invite: failed, revoke: operation({ error: new Error("x") }) }));
    expect(screen.getAllByRole("alert").map((element) => element.textContent)).toEqual(["오류", "링크를 만들지 못했어요."]);
    expect(screen.getByText("알림").getAttribute("role")).toBe("status");
  });

  it("shows the connection details with the server's origin", () => {
    show(fakeGame({ phase: "local", members: [] }));
    expect(screen.getByText(`서버: ${origin}`)).toBeTruthy();
  });
});

describe("the nickname", () => {
  it.each(["   ", "가".repeat(25)])("refuses %j and disables connecting and visiting", (nickname) => {
    const game = fakeGame({ phase: "local", members: [] });
    show(game);
    fireEvent.change(screen.getByLabelText("친구 방문 링크"), { target: { value: invite.link } });
    fireEvent.change(screen.getByLabelText("닉네임"), { target: { value: nickname } });
    expect(screen.getByText("닉네임은 앞뒤 공백을 빼고 1~24자여야 해요.")).toBeTruthy();
    expect(button("내 공간 연결")?.disabled).toBe(true);
    expect(button("방문하기")?.disabled).toBe(true);
    fireEvent.submit(screen.getByLabelText("닉네임"));
    expect(game.connect.mutateAsync).not.toHaveBeenCalled();
  });

  it("connects with the trimmed nickname, marked as edited only when typed", () => {
    const game = fakeGame({ phase: "local", members: [] });
    show(game);
    fireEvent.click(button("내 공간 연결") as HTMLButtonElement);
    fireEvent.change(screen.getByLabelText("닉네임"), { target: { value: "  새 이름 " } });
    fireEvent.click(button("내 공간 연결") as HTMLButtonElement);
    expect(vi.mocked(game.connect.mutateAsync).mock.calls).toEqual([
      [{ nickname: "하나", edited: false }],
      [{ nickname: "새 이름", edited: true }],
    ]);
  });

  it("in a room saves only a changed nickname and then says so", async () => {
    const game = fakeGame(hosting);
    show(game);
    expect(button("닉네임 저장")?.disabled).toBe(true);
    fireEvent.change(screen.getByLabelText("닉네임"), { target: { value: "넷" } });
    fireEvent.click(button("닉네임 저장") as HTMLButtonElement);
    await act(() => Promise.resolve());
    expect(game.profile.mutateAsync).toHaveBeenCalledWith({ nickname: "넷" });
    expect(screen.getByText("닉네임을 저장했어요.")).toBeTruthy();
  });
});

describe("the character", () => {
  it("sends one change with the last of three quick picks, 400 ms after the last", async () => {
    vi.useFakeTimers();
    const game = fakeGame({ phase: "local", members: [] }, { savedNickname: undefined, nickname: "민트" });
    show(game);
    for (let pick = 0; pick < 3; pick += 1) {
      fireEvent.click(button("다음 캐릭터") as HTMLButtonElement);
      await act(() => vi.advanceTimersByTimeAsync(300));
    }
    expect(game.profile.mutateAsync).not.toHaveBeenCalled();
    await act(() => vi.advanceTimersByTimeAsync(100));
    expect(vi.mocked(game.profile.mutateAsync).mock.calls).toEqual([[{ skin: "lumi" }]]);
  });

  it("without a saved nickname suggests the picked character's name", () => {
    show(fakeGame({ phase: "local", members: [] }, { savedNickname: undefined, nickname: "민트" }));
    fireEvent.click(button("다음 캐릭터") as HTMLButtonElement);
    expect((screen.getByLabelText("닉네임") as HTMLInputElement).value).not.toBe("민트");
  });
});

describe("leaving and removing guests", () => {
  it("disconnects at once without guests", () => {
    const game = fakeGame({ phase: "host", members: [host] });
    show(game);
    fireEvent.click(button("공간 연결 끊기") as HTMLButtonElement);
    expect(game.disconnecting.mutateAsync).toHaveBeenCalledTimes(1);
  });

  it("asks first with guests, and names their number in the clear dialog", () => {
    const game = fakeGame({ phase: "host", members: [host, guestA, guestB] });
    show(game);
    fireEvent.click(button("공간 연결 끊기") as HTMLButtonElement);
    expect(game.disconnecting.mutateAsync).not.toHaveBeenCalled();
    const ask = screen.getByRole("dialog", { name: "공간 연결을 끊을까요?" });
    expect(document.activeElement).toBe(within(ask).getByRole("button", { name: "취소" }));
    fireEvent.click(within(ask).getByRole("button", { name: "연결 끊기" }));
    expect(game.disconnecting.mutateAsync).toHaveBeenCalledTimes(1);

    fireEvent.click(button("모두 내보내기") as HTMLButtonElement);
    const clear = screen.getByRole("dialog", { name: "방문자를 모두 내보낼까요?" });
    expect(within(clear).getByText("내 공간에 있는 방문자2명의 연결이 끊겨요.")).toBeTruthy();
    fireEvent.click(within(clear).getByRole("button", { name: "모두 내보내기" }));
    expect(game.clearVisitors.mutateAsync).toHaveBeenCalledTimes(1);
  });
});

describe("visiting and the link", () => {
  it("shows a failed join once under the visit form, even when the view reports the same", () => {
    const text = "사용할 수 없는 방문 링크예요. 친구에게 새 링크를 요청해 주세요.";
    show(fakeGame({ phase: "error", members: [], error: text }, { join: operation({ error: new AppError(text) }) }));
    expect(screen.getAllByText(text)).toHaveLength(1);
    expect(screen.getByText(text).id).toBe("visit-error");
  });

  it("keeps the copy notice for 4000 ms", async () => {
    vi.useFakeTimers();
    const writeText = vi.fn(() => Promise.resolve());
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
    show(fakeGame(hosting, { invite: operation({ data: invite }) }));
    fireEvent.click(button("링크 복사") as HTMLButtonElement);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(writeText).toHaveBeenCalledWith(invite.link);
    expect(screen.getByText(copiedText)).toBeTruthy();
    await act(() => vi.advanceTimersByTimeAsync(3999));
    expect(screen.queryByText(copiedText)).not.toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(screen.queryByText(copiedText)).toBeNull();
  });
});
