import type { KeyboardEvent } from "react";
import { skinIds, type SkinId } from "../../game/skinId";
import { characterRoster } from "../../renderer/roster";
import { cycleSkin } from "../../scene/cycleSkin";
import { CharacterPortrait } from "./CharacterPortrait";

export type CharacterPickerProps = {
  readonly skin: SkinId;
  readonly disabled: boolean;
  readonly onChange: (skin: SkinId) => void;
};

const arrowSteps: Readonly<Record<string, number>> = { ArrowLeft: -1, ArrowRight: 1 };

function Triangle({ pointing }: { readonly pointing: "left" | "right" }) {
  const path = pointing === "left" ? "M15 5 8 12l7 7Z" : "M9 5l7 7-7 7Z";
  return (
    <svg className="h-6 w-6" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth={1.5} aria-hidden="true">
      <path d={path} strokeLinejoin="round" />
    </svg>
  );
}

// Keeps no state: the chosen skin lives with the owner, which hears every change.
export function CharacterPicker({ skin, disabled, onChange }: CharacterPickerProps) {
  const name = characterRoster[skin].name;
  const position = skinIds.indexOf(skin) + 1;
  const step = (delta: number): void => {
    if (!disabled) onChange(cycleSkin(skin, delta));
  };
  // The arrows' page scrolling is held back even while disabled, so the page never jumps.
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>): void => {
    const delta = arrowSteps[event.key];
    if (delta === undefined) return;
    event.preventDefault();
    step(delta);
  };

  return (
    <div className="character-picker" role="group" aria-label="캐릭터 선택" onKeyDown={onKeyDown}>
      <div className="character-stage">
        <div className="character-ground" aria-hidden="true" />
        <div className="character-art">
          <div className="character-portrait" key={skin}>
            <CharacterPortrait skin={skin} label={`${name} 캐릭터 미리보기`} />
          </div>
        </div>
        <span className="character-number" aria-hidden="true">
          {position} / {skinIds.length}
        </span>
        <button
          type="button"
          className="character-arrow character-arrow-previous"
          aria-label="이전 캐릭터"
          disabled={disabled}
          onClick={() => step(-1)}
        >
          <Triangle pointing="left" />
        </button>
        <button
          type="button"
          className="character-arrow character-arrow-next"
          aria-label="다음 캐릭터"
          disabled={disabled}
          onClick={() => step(1)}
        >
          <Triangle pointing="right" />
        </button>
        <p className="character-name" aria-live="polite" aria-atomic="true">
          {name}
          <span className="sr-only">
            , {skinIds.length}종 중 {position}번째
          </span>
        </p>
      </div>
      <div className="character-options">
        {skinIds.map((option) => {
          const optionName = characterRoster[option].name;
          return (
            <button
              key={option}
              type="button"
              className="character-option"
              aria-label={optionName}
              title={optionName}
              aria-pressed={option === skin}
              disabled={disabled}
              onClick={() => onChange(option)}
            >
              <CharacterPortrait skin={option} />
            </button>
          );
        })}
      </div>
    </div>
  );
}
