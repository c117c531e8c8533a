import { useEffect, useRef } from "react";

export type ConfirmDialogProps = {
  readonly open: boolean;
  readonly title: string;
  readonly detail: string;
  readonly confirmText: string;
  readonly onConfirm: () => void;
  readonly onClose: () => void;
};

// A modal question whose safe answer has the focus when it opens; either button closes it.
export function ConfirmDialog({ open, title, detail, confirmText, onConfirm, onClose }: ConfirmDialogProps) {
  const dialogRef = useRef<HTMLDialogElement>(null);
  const cancelRef = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    const dialog = dialogRef.current;
    if (dialog === null) return;
    if (open && !dialog.open) {
      dialog.showModal();
      cancelRef.current?.focus();
    } else if (!open && dialog.open) {
      dialog.close();
    }
  }, [open]);

  return (
    <dialog className="confirm-dialog" ref={dialogRef} aria-label={title} onClose={onClose}>
      <h2 className="text-lg font-semibold">{title}</h2>
      <p className="mt-2 text-sm text-muted-foreground">{detail}</p>
      <div className="mt-5 flex justify-end gap-2">
        <button type="button" className="button button-secondary" ref={cancelRef} onClick={onClose}>
          취소
        </button>
        <button
          type="button"
          className="button button-danger"
          onClick={() => {
            onClose();
            onConfirm();
          }}
        >
          {confirmText}
        </button>
      </div>
    </dialog>
  );
}
