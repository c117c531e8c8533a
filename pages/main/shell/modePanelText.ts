export type ModeConditions = {
  readonly playing: boolean;
  readonly focused: boolean;
  readonly focusSwitching: boolean;
  readonly connectionBusy: boolean;
  readonly insideHost: boolean;
  readonly controlsLoaded: boolean;
  readonly playAvailable: boolean;
};

export type ModeTexts = { readonly mode: string; readonly help: string };

const workMode = "작업 모드";

// The first rule that holds wins.
const rules: readonly (readonly [(conditions: ModeConditions) => boolean, ModeTexts])[] = [
  [(c) => c.playing, { mode: "플레이 모드", help: "Esc를 누르면 작업 모드로 돌아가요." }],
  [
    (c) => c.focused,
    { mode: "집중 모드", help: "캐릭터와 방문을 쉬어요. 집중 모드를 끄면 플레이할 수 있어요." },
  ],
  [(c) => c.focusSwitching, { mode: workMode, help: "집중 모드를 전환하고 있어요." }],
  [(c) => c.connectionBusy, { mode: workMode, help: "연결 처리가 끝나면 플레이할 수 있어요." }],
  [(c) => !c.insideHost, { mode: workMode, help: "데스크톱 앱에서 플레이할 수 있어요." }],
  [(c) => !c.controlsLoaded, { mode: workMode, help: "조작키를 불러오면 플레이할 수 있어요." }],
  [
    (c) => !c.playAvailable,
    { mode: workMode, help: "캐릭터가 보이면 플레이할 수 있어요. 숨겼다면 트레이에서 표시해 주세요." },
  ],
];

const otherwise: ModeTexts = { mode: workMode, help: "캐릭터를 드래그해 옮길 수 있어요." };

export function modePanelTexts(conditions: ModeConditions): ModeTexts {
  return rules.find(([applies]) => applies(conditions))?.[1] ?? otherwise;
}

export function playButtonDisabled(conditions: ModeConditions & { readonly startingPlay: boolean }): boolean {
  return (
    conditions.playing ||
    conditions.startingPlay ||
    !conditions.insideHost ||
    !conditions.playAvailable ||
    !conditions.controlsLoaded ||
    conditions.focused ||
    conditions.focusSwitching ||
    conditions.connectionBusy
  );
}
