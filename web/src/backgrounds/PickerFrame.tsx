// The dialog frame the pickers share: a dim backdrop, a head with a close button, a body and a foot.
import "../styles/backgrounds.css";
import { useEffect, useRef, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { useL } from "../i18n/LangProvider";
import { useEscapeKey } from "../remote/useEscapeKey";

export interface PickerFrameProps {
  label: string;
  title: string;
  footer: string;
  onClose(): void;
  /** Between the head and the body: a search form, chips. */
  top?: ReactNode;
  children: ReactNode;
  className?: string;
}

export function PickerFrame({ label, title, footer, onClose, top, children, className = "stock-picker" }: PickerFrameProps) {
  const { L } = useL();
  const dialogRef = useRef<HTMLDivElement>(null);
  useEscapeKey(onClose, true);
  // The keyboard comes to the dialog unless a field inside took it already.
  useEffect(() => {
    const dialog = dialogRef.current;
    if (dialog && !dialog.contains(document.activeElement)) dialog.focus();
  }, []);
  // On the page's body: a dialog opened from the settings panel must not move or clip with it.
  return createPortal(
    <>
      <div className="stock-picker-backdrop" onClick={onClose} />
      <div
        ref={dialogRef}
        className={className}
        tabIndex={-1}
        role="dialog"
        aria-label={label}
      >
        <div className="stock-picker-head">
          <span className="stock-picker-title">{title}</span>
          <button type="button" className="stock-picker-close" aria-label={L("閉じる", "Close")} onClick={onClose}>
            ×
          </button>
        </div>
        {top}
        <div className="stock-picker-body">{children}</div>
        {footer && <div className="stock-picker-foot">{footer}</div>}
      </div>
    </>,
    document.body,
  );
}
