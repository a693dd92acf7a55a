// The question every workspace dialog asks: cancel, an optional second choice, and the confirm button.
import { useLayoutEffect, useRef } from "react";
import "../../styles/dialogs.css";

export interface ConfirmDialogProps {
  title: string;
  message: string;
  confirmLabel: string;
  cancelLabel?: string;
  second?: { label: string; action: () => void };
  /** Red confirm button; accent-coloured otherwise. */
  danger?: boolean;
  onConfirm: () => void;
  onCancel: () => void;
}

export function ConfirmDialog({
  title,
  message,
  confirmLabel,
  cancelLabel = "キャンセル",
  second,
  danger = true,
  onConfirm,
  onCancel,
}: ConfirmDialogProps) {
  const confirmButton = useRef<HTMLButtonElement>(null);
  const latest = useRef({ onConfirm, onCancel });
  latest.current = { onConfirm, onCancel };

  // Both before the dialog is painted: a key pressed the moment it shows must not reach the terminal.
  useLayoutEffect(() => confirmButton.current?.focus(), []);

  // On the whole window, before anything else sees the key, so they work wherever the focus is.
  useLayoutEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.isComposing || (event.key !== "Escape" && event.key !== "Enter")) return;
      event.preventDefault();
      event.stopPropagation();
      if (event.key === "Escape") latest.current.onCancel();
      else latest.current.onConfirm();
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, []);

  return (
    <div className="dialog-layer" data-testid="confirm-layer" onMouseDown={(e) => e.target === e.currentTarget && onCancel()}>
      <div className="dialog-box confirm-dialog" role="alertdialog" aria-modal="true" aria-label={title}>
        <h2 className="confirm-title">{title}</h2>
        <p className="confirm-message">{message}</p>
        <div className="confirm-buttons">
          <button type="button" className="confirm-cancel" onClick={onCancel}>
            {cancelLabel}
          </button>
          {second && (
            <button type="button" className="confirm-second" onClick={second.action}>
              {second.label}
            </button>
          )}
          <button
            type="button"
            ref={confirmButton}
            className={danger ? "confirm-ok danger" : "confirm-ok"}
            onClick={onConfirm}
          >
            {confirmLabel}
          </button>
        </div>
      </div>
    </div>
  );
}
