import { controlActions, type ControlAction, type ControlBindings } from "../../host/controls";
import { controlActionLabels, withParticle } from "./controlLabels";
import { isActionKey, isToggleShortcut, keyDisplay, shortcutDisplay } from "./controlKeys";

// Each action is checked completely before the next, so a repeated earlier key is named before a
// later invalid one; the host checks every key before the duplicates, and both refuse the same sets.
export function validateControlBindings(bindings: ControlBindings): string | undefined {
  const earlier: ControlAction[] = [];
  for (const action of controlActions) {
    const label = controlActionLabels[action];
    const key = bindings.keys[action];
    if (key === "Escape") {
      return `${label}: Esc는 플레이 종료 키라서 쓸 수 없어요.`;
    }
    if (!isActionKey(key)) {
      return `${label}: ${keyDisplay(key)} 키는 쓸 수 없어요. 문자·숫자·숫자 패드·방향키·Space 중에서 골라 주세요.`;
    }
    const first = earlier.find((other) => bindings.keys[other] === key);
    if (first !== undefined) {
      return `${withParticle(controlActionLabels[first])} ${label}에 같은 키(${keyDisplay(key)})를 쓸 수 없어요.`;
    }
    earlier.push(action);
  }
  if (!isToggleShortcut(bindings.toggle)) {
    return `전환 단축키 ${shortcutDisplay(bindings.toggle)}는 쓸 수 없어요. Ctrl 또는 Alt를 포함한 수정키 두 개 이상과 문자·숫자·F1~F12 키를 함께 눌러 주세요.`;
  }
  return undefined;
}
