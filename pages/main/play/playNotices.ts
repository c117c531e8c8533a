// The notices of play and their console lines, each pair for one failed operation.
export const playNotices = {
  work: { log: "작업 모드 전환 실패", text: "작업 모드로 돌아가지 못했어요. Esc를 다시 누르거나 앱을 다시 실행해 주세요." },
  start: {
    log: "플레이 시작 실패",
    text: "플레이를 시작하지 못했어요. 캐릭터가 보이는지 확인하고 다시 시도해 주세요.",
  },
  input: { log: "입력 전달 실패", text: "조작 입력이 끊겨 플레이를 멈췄어요. 플레이 시작을 다시 눌러 주세요." },
  overlay: {
    log: "오버레이 상태 확인 실패",
    text: "캐릭터 상태를 확인하지 못했어요. 트레이에서 캐릭터를 다시 표시해 주세요.",
  },
  controls: { log: "조작키 설정 확인 실패", text: "조작키를 불러오지 못했어요. 앱을 다시 실행해 주세요." },
} as const;
