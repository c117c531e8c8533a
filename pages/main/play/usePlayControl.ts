import { useEffect, useRef, useState } from "react";
import { saveControls, type ControlBindings } from "../../host/controls";
import { isInsideHost } from "../../host/hostGlobal";
import { controlsErrorText } from "../controls/controlsErrorText";
import { initialPlayView, startPlayController, type PlayView, type RoomInput } from "./playController";

export type PlayControl = PlayView & { readonly save: (bindings: ControlBindings) => Promise<void> };

function failureText(failure: unknown): string {
  if (typeof failure === "string") return failure;
  return failure instanceof Error ? failure.message : String(failure);
}

// Saving changes nothing here: the new bindings come back through the host's change event.
export async function savePlayControls(bindings: ControlBindings): Promise<void> {
  try {
    await saveControls(bindings);
  } catch (failure: unknown) {
    throw new Error(controlsErrorText(failureText(failure)), { cause: failure });
  }
}

// The main page's switch between work and play. The room input given last is the one that
// receives the next command.
export function usePlayControl(roomInput?: RoomInput): PlayControl {
  const roomInputRef = useRef(roomInput);
  useEffect(() => {
    roomInputRef.current = roomInput;
  }, [roomInput]);
  const [view, setView] = useState(() => initialPlayView(isInsideHost()));

  useEffect(() => {
    if (!isInsideHost()) return undefined;
    // A new mount starts from nothing, also after the development double mount.
    setView(initialPlayView(true));
    return startPlayController({
      show: (change) => setView((current) => ({ ...current, ...change })),
      roomInput: () => roomInputRef.current,
      keyTarget: window,
    });
  }, []);

  return { ...view, save: savePlayControls };
}
