import type { Ref } from "react";

export type ExitDialogProps = {
  readonly dialogRef: Ref<HTMLDialogElement>;
  readonly cancelRef: Ref<HTMLButtonElement>;
  readonly exitError: string | undefined;
  readonly onConfirm: () => void;
};

// Cancel submits the dialog form, which only closes the dialog.
export function ExitDialog({ dialogRef, cancelRef, exitError, onConfirm }: ExitDialogProps) {
  return (
    <dialog className="confirm-dialog" ref={dialogRef} aria-labelledby="exit-title" aria-describedby="exit-detail">
      <h2 id="exit-title" className="text-lg font-semibold">
        Pebblewick을 종료할까요?
      </h2>
      <p id="exit-detail" className="mt-2 text-sm text-muted-foreground">
        앱을 종료하면 방문자의 연결도 끊겨요.
      </p>
      {exitError === undefined ? null : (
        <p className="notice notice-error" role="alert">
          {exitError}
        </p>
      )}
      <form method="dialog" className="mt-5 flex justify-end gap-2">
        <button type="submit" className="button button-secondary" ref={cancelRef}>
          취소
        </button>
        <button type="button" className="button button-danger" onClick={onConfirm}>
          종료
        </button>
      </form>
    </dialog>
  );
}
