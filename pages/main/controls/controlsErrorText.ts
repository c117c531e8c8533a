const messages: Readonly<Record<string, string>> = {
  SHORTCUT_IN_USE: "다른 앱이 이미 쓰는 단축키예요. 다른 조합을 골라 주세요.",
  DUPLICATE_KEY: "같은 키를 두 동작에 쓸 수 없어요.",
  INVALID_KEY: "쓸 수 없는 키가 있어요. 다른 키를 골라 주세요.",
  INVALID_SHORTCUT: "쓸 수 없는 키가 있어요. 다른 키를 골라 주세요.",
  INVALID_CONTROLS: "쓸 수 없는 키가 있어요. 다른 키를 골라 주세요.",
  PLAYING: "플레이 중에는 조작키를 바꿀 수 없어요. Esc로 작업 모드에 돌아온 뒤 저장해 주세요.",
  CONTROLS_LOADING: "조작키 설정을 아직 불러오는 중이에요. 잠시 후 다시 저장해 주세요.",
};

const saveFailed = "조작키를 저장하지 못했어요. 잠시 후 다시 저장해 주세요.";

// The Korean sentence for a refused save; any text that is no known code reads as a failed save.
export function controlsErrorText(code: string): string {
  return Object.hasOwn(messages, code) ? (messages[code] ?? saveFailed) : saveFailed;
}
