import type { ControlAction } from "../../host/controls";

export const controlActionLabels: Readonly<Record<ControlAction, string>> = {
  up: "위로 이동",
  left: "왼쪽 이동",
  down: "아래로 이동",
  right: "오른쪽 이동",
  melee: "근접 공격",
  stone: "돌 던지기",
};

export const toggleLabel = "플레이 전환 단축키";

const firstSyllable = 0xac00;
const lastSyllableOffset = 11171;
const finalsPerVowel = 28;

// "과" after a syllable that closes on a consonant, "와" after anything else.
export function withParticle(label: string): string {
  const last = [...label].at(-1)?.codePointAt(0);
  const offset = last === undefined ? -1 : last - firstSyllable;
  const closed = offset >= 0 && offset <= lastSyllableOffset && offset % finalsPerVowel !== 0;
  return `${label}${closed ? "과" : "와"}`;
}
