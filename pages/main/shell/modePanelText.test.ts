import { describe, expect, it } from "vitest";
import { modePanelTexts, playButtonDisabled, type ModeConditions } from "./modePanelText";

// Every condition at the value that lets play start.
const free: ModeConditions = {
  playing: false,
  focused: false,
  focusSwitching: false,
  connectionBusy: false,
  insideHost: true,
  controlsLoaded: true,
  playAvailable: true,
};

// Each row adds one blocking condition to those of the rows below it, so each row's text
// must beat every later rule.
const rows: readonly { readonly set: Partial<ModeConditions>; readonly mode: string; readonly help: string }[] = [
  { set: { playing: true }, mode: "플레이 모드", help: "Esc를 누르면 작업 모드로 돌아가요." },
  {
    set: { focused: true },
    mode: "집중 모드",
    help: "캐릭터와 방문을 쉬어요. 집중 모드를 끄면 플레이할 수 있어요.",
  },
  { set: { focusSwitching: true }, mode: "작업 모드", help: "집중 모드를 전환하고 있어요." },
  { set: { connectionBusy: true }, mode: "작업 모드", help: "연결 처리가 끝나면 플레이할 수 있어요." },
  { set: { insideHost: false }, mode: "작업 모드", help: "데스크톱 앱에서 플레이할 수 있어요." },
  { set: { controlsLoaded: false }, mode: "작업 모드", help: "조작키를 불러오면 플레이할 수 있어요." },
  {
    set: { playAvailable: false },
    mode: "작업 모드",
    help: "캐릭터가 보이면 플레이할 수 있어요. 숨겼다면 트레이에서 표시해 주세요.",
  },
];

function withRowsFrom(index: number): ModeConditions {
  return rows.slice(index).reduce<ModeConditions>((conditions, row) => ({ ...conditions, ...row.set }), free);
}

describe("mode panel texts", () => {
  it.each(rows.map((row, index) => ({ ...row, index })))("$help wins over every later rule", ({ index, mode, help }) => {
    expect(modePanelTexts(withRowsFrom(index))).toEqual({ mode, help });
    expect(modePanelTexts({ ...free, ...rows[index]?.set })).toEqual({ mode, help });
  });

  it("falls back to the drag hint when nothing blocks play", () => {
    expect(modePanelTexts(free)).toEqual({ mode: "작업 모드", help: "캐릭터를 드래그해 옮길 수 있어요." });
  });
});

describe("play button", () => {
  it("is enabled only when nothing blocks play and no start runs", () => {
    expect(playButtonDisabled({ ...free, startingPlay: false })).toBe(false);
    expect(playButtonDisabled({ ...free, startingPlay: true })).toBe(true);
  });

  it.each(rows)("is disabled by $set alone", ({ set }) => {
    expect(playButtonDisabled({ ...free, ...set, startingPlay: false })).toBe(true);
  });
});
