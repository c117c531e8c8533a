import { useEffect, useRef, useState, type RefObject } from "react";
import { exitApp, onAppClosing, onAppConfirmExit, requestAppExit } from "../../host/appExit";
import type { Unsubscribe } from "../../host/hostGlobal";

const exitFailedText = "앱을 종료하지 못했어요. 종료 버튼을 다시 눌러 주세요.";

export type ExitFlow = {
  readonly closing: boolean;
  readonly exitError: string | undefined;
  readonly dialogRef: RefObject<HTMLDialogElement | null>;
  readonly cancelRef: RefObject<HTMLButtonElement | null>;
  readonly requestExit: (confirmed: boolean) => void;
};

// The page's half of the exit: the host decides whether to ask first ("app-confirm-exit") or to
// begin ("app-closing"); the page then leaves its room and hands the end back to the host.
export function useExitFlow(disconnect: () => Promise<void>): ExitFlow {
  const [closing, setClosing] = useState(false);
  const [exitError, setExitError] = useState<string | undefined>(undefined);
  const dialogRef = useRef<HTMLDialogElement | null>(null);
  const cancelRef = useRef<HTMLButtonElement | null>(null);
  const disconnectRef = useRef(disconnect);
  useEffect(() => {
    disconnectRef.current = disconnect;
  }, [disconnect]);

  useEffect(() => {
    let mounted = true;
    const unsubscribes: Unsubscribe[] = [];
    const keep = (subscription: Promise<Unsubscribe>): void => {
      subscription.then(
        (unsubscribe) => {
          if (mounted) unsubscribes.push(unsubscribe);
          else void unsubscribe();
        },
        (failure: unknown) => console.error("종료 이벤트 구독 실패", failure),
      );
    };

    keep(
      onAppClosing(() => {
        setClosing(true);
        dialogRef.current?.close();
        disconnectRef
          .current()
          .catch((failure: unknown) => console.error("종료 처리 실패", failure))
          .then(() => exitApp())
          .catch((failure: unknown) => console.error("종료 처리 실패", failure));
      }),
    );
    keep(
      onAppConfirmExit(() => {
        const dialog = dialogRef.current;
        if (dialog === null || dialog.open) return;
        dialog.showModal();
        cancelRef.current?.focus();
      }),
    );
    return () => {
      mounted = false;
      for (const unsubscribe of unsubscribes.splice(0)) void unsubscribe();
    };
  }, []);

  // A second request while one runs goes out as well: the host starts the exit only once.
  const requestExit = (confirmed: boolean): void => {
    setExitError(undefined);
    requestAppExit(confirmed).catch((failure: unknown) => {
      console.error("앱 종료 요청 실패", failure);
      setExitError(exitFailedText);
    });
  };

  return { closing, exitError, dialogRef, cancelRef, requestExit };
}
