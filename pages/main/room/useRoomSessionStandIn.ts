import { useMutation, type UseMutationResult } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import type { WorldSnapshot } from "../../game";
import { onFocusChanged, readFocusMode, setFocusMode } from "../../host/focusMode";
import type { Unsubscribe } from "../../host/hostGlobal";
import type { LocalInputCommand } from "../../host/localGame";

// What the shell needs of the room session. Until the online room is built this stands in for
// it with the session's start values (mode "local", no room) and only its focus-mode part.
export type RoomSessionStandIn = {
  readonly focused: boolean;
  readonly focus: UseMutationResult<void, unknown, boolean>;
  readonly connectionBusy: boolean;
  readonly disconnect: () => Promise<void>;
  readonly input: (command: LocalInputCommand) => void;
  readonly subscribe: (onSnapshot: (snapshot: WorldSnapshot) => void) => () => void;
};

// Without a room nothing is sent, nothing is left and no snapshot ever arrives.
const disconnectStandIn = (): Promise<void> => Promise.resolve();
const inputStandIn = (): void => {};
const subscribeStandIn = (): (() => void) => () => {};

export function useRoomSessionStandIn(): RoomSessionStandIn {
  const [focused, setFocused] = useState(false);
  const [ready, setReady] = useState(false);

  // One scope: switches run one after another, in the order asked for.
  const focus = useMutation<void, unknown, boolean>({
    scope: { id: "focus-mode" },
    mutationFn: async (wanted) => {
      await setFocusMode(wanted);
      setFocused(wanted);
    },
    onError: (failure) => console.error("집중 모드 전환 실패", failure),
  });
  const runFocus = focus.mutate;

  useEffect(() => {
    let active = true;
    let unsubscribe: Unsubscribe | undefined;
    let heard = false;
    const start = async (): Promise<void> => {
      // Listening starts before the read, so a switch in the tray cannot fall between them;
      // an event heard before the answer is newer than it and wins.
      const listening = await onFocusChanged((value) => {
        heard = true;
        runFocus(value);
      });
      if (!active) {
        void listening();
        return;
      }
      unsubscribe = listening;
      const value = await readFocusMode();
      if (active && !heard) setFocused(value);
    };
    start()
      .catch((failure: unknown) => console.error("집중 모드 상태 확인 실패", failure))
      .finally(() => {
        if (active) setReady(true);
      });
    return () => {
      active = false;
      void unsubscribe?.();
    };
  }, [runFocus]);

  return {
    focused,
    focus,
    connectionBusy: !ready,
    disconnect: disconnectStandIn,
    input: inputStandIn,
    subscribe: subscribeStandIn,
  };
}
