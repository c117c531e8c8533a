import type { ControlBindings } from "../../host/controls";
import { keyDisplay } from "../controls/controlKeys";

function movementLine({ keys }: ControlBindings): string {
  const moves = [keys.up, keys.left, keys.down, keys.right].map(keyDisplay).join(" · ");
  return `${moves} 이동 · ${keyDisplay(keys.melee)} 근접 공격 · ${keyDisplay(keys.stone)} 돌 던지기`;
}

export type QuickGuideProps = { readonly bindings: ControlBindings | undefined };

export function QuickGuide({ bindings }: QuickGuideProps) {
  return (
    <section className="quick-guide" aria-label="플레이 조작 안내">
      <h2 className="text-sm font-semibold text-foreground">플레이 조작법</h2>
      <p>{bindings === undefined ? "조작키를 불러오는 중이에요." : movementLine(bindings)}</p>
      <p>
        공간에 연결하면<kbd>/</kbd>로 채팅할 수 있어요.<kbd>Esc</kbd>를 누르면 작업 모드로 돌아가요.
      </p>
    </section>
  );
}
